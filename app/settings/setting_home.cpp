/*
 * Reads and writes a setting in the record member that its SettingHome describes. The home's
 * function finds the address from the context, and its size and kind choose the integer type used
 * there. Values pass through the rest of the settings code as int, so both directions clamp
 * instead of wrapping. A home without an address function is accepted: storing does nothing and
 * loading gives 0 or null.
 */
#include "app/settings/setting_home.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {
// Clamps to the range of T: 300 stored in an unsigned byte becomes 255, and -1 in an unsigned
// member becomes 0. The comparison is done in long long because int cannot hold the upper limit of
// a 32-bit unsigned type.
template <class T> void storeSaturated(void* where, int value) {
    long long v = value;
    if (v < (long long)std::numeric_limits<T>::min()) v = std::numeric_limits<T>::min();
    if (v > (long long)std::numeric_limits<T>::max()) v = std::numeric_limits<T>::max();
    T t = static_cast<T>(v);
    // Copying bytes avoids writing through a pointer cast to a type that may differ from the
    // member's declared one.
    std::memcpy(where, &t, sizeof t);
}

// Only the upper end needs a clamp: an unsigned 3000000000 comes back as 2147483647, while no type
// used here goes below the smallest int.
template <class T> int loadAs(const void* where) {
    T t;
    std::memcpy(&t, where, sizeof t);
    long long v = t;
    if (v > std::numeric_limits<int>::max()) v = std::numeric_limits<int>::max();
    return int(v);
}
} // namespace

void StoreHomeInt(TerminalContext* ctx, const SettingHome& home, int value) {
    if (!home.at) return;
    void* where = home.at(ctx);
    bool isSigned = home.kind == HomeKind::Signed;
    // Members of other sizes, such as 8 bytes, are left untouched, and LoadHomeInt answers 0 for
    // them. A new width needs a case in both functions.
    switch (home.size) {
    case 1:
        isSigned ? storeSaturated<std::int8_t>(where, value)
                 : storeSaturated<std::uint8_t>(where, value);
        break;
    case 2:
        isSigned ? storeSaturated<std::int16_t>(where, value)
                 : storeSaturated<std::uint16_t>(where, value);
        break;
    case 4:
        isSigned ? storeSaturated<std::int32_t>(where, value)
                 : storeSaturated<std::uint32_t>(where, value);
        break;
    default:
        break;
    }
}

// A 0 may be the stored value or the answer for a home that cannot be read as an integer; callers
// cannot tell them apart.
int LoadHomeInt(TerminalContext* ctx, const SettingHome& home) {
    if (!home.at) return 0;
    const void* where = home.at(ctx);
    bool isSigned = home.kind == HomeKind::Signed;
    switch (home.size) {
    case 1:
        return isSigned ? loadAs<std::int8_t>(where) : loadAs<std::uint8_t>(where);
    case 2:
        return isSigned ? loadAs<std::int16_t>(where) : loadAs<std::uint16_t>(where);
    case 4:
        return isSigned ? loadAs<std::int32_t>(where) : loadAs<std::uint32_t>(where);
    default:
        return 0;
    }
}

// Null for homes that are not text, so callers must test it before writing. The buffer belongs to
// the record and holds home.size bytes, terminator included.
char* HomeText(TerminalContext* ctx, const SettingHome& home) {
    if (!home.at || home.kind != HomeKind::Text) return nullptr;
    return static_cast<char*>(home.at(ctx));
}
