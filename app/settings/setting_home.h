// Where a setting is kept in memory: a member of the session record, the
// terminal context or the emulator record, found from the terminal context.
// The key tables name homes with IN_SESSION(m), IN_CONTEXT(m), IN_EMULATOR(m).
#pragma once
#include "app/session/session.h"
#include "video/context.h"

#include <cstddef>
#include <type_traits>
#include <utility>

enum class HomeKind : unsigned char { None, Text, Signed, Unsigned, Record };

struct SettingHome {
    void* (*at)(TerminalContext* ctx); // null: kept nowhere
    unsigned short size;               // bytes of the member
    HomeKind kind;
};

template <class Member> constexpr SettingHome MakeSettingHome(void* (*at)(TerminalContext*)) {
    using T = std::remove_cvref_t<Member>;
    static_assert(!std::is_pointer_v<T>, "a setting lives in the record itself");
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_same_v<std::remove_extent_t<T>, char>, "text homes are char arrays");
        return {at, sizeof(T), HomeKind::Text};
    } else if constexpr (std::is_integral_v<T>) {
        return {at, sizeof(T), std::is_signed_v<T> ? HomeKind::Signed : HomeKind::Unsigned};
    } else {
        return {at, sizeof(T), HomeKind::Record};
    }
}

#define IN_SESSION(m)                                                                              \
    MakeSettingHome<decltype(std::declval<SessionRecord&>().m)>(                                   \
        [](TerminalContext* c) -> void* { return &c->session->m; })
#define IN_CONTEXT(m)                                                                              \
    MakeSettingHome<decltype(std::declval<TerminalContext&>().m)>(                                 \
        [](TerminalContext* c) -> void* { return &c->m; })
#define IN_EMULATOR(m)                                                                             \
    MakeSettingHome<decltype(std::declval<EmulatorState&>().m)>(                                   \
        [](TerminalContext* c) -> void* { return &c->emulator->m; })

// Integer homes of 1, 2 or 4 bytes; values saturate to the member's range.
void StoreHomeInt(TerminalContext* ctx, const SettingHome& home, int value);
int LoadHomeInt(TerminalContext* ctx, const SettingHome& home);
// Text homes: the member's buffer and its size.
char* HomeText(TerminalContext* ctx, const SettingHome& home);
