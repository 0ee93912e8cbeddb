// Profile files: any text, then a write and a read of one key. Whatever the
// file holds, a successful write must read back, and a delete must stick.
#include "platform/atomic_file.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string takeLine(std::string& s) {
    size_t nl = s.find('\n');
    std::string line = s.substr(0, nl);
    s.erase(0, nl == std::string::npos ? s.size() : nl + 1);
    return line;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// What reading gives back for a written value: cut at a line break, blanks
// trimmed, one pair of matching quotes dropped.
std::string asRead(std::string v) {
    v = v.substr(0, v.find_first_of("\r\n"));
    while (!v.empty() && blank(v.back()))
        v.pop_back();
    size_t b = 0;
    while (b < v.size() && blank(v[b]))
        b++;
    v.erase(0, b);
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
        v = v.substr(1, v.size() - 2);
    return v;
}

const std::string& scratch() {
    static std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kelvane-fuzz-" + std::to_string(getpid()) + ".ini";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::string section = takeLine(in), key = takeLine(in), value = takeLine(in);
    if (section.find('\0') != std::string::npos || key.find('\0') != std::string::npos ||
        value.find('\0') != std::string::npos)
        return 0;
    const char* file = scratch().c_str();
    if (!ReplaceFileAtomically(file, in)) return 0;

    char buf[64];
    ProfileGetString(section.c_str(), key.c_str(), "d", buf, sizeof buf, file);
    ProfileGetInt(section.c_str(), key.c_str(), 7, file);
    ProfileSectionNames(file);
    ProfileKeyNames(section.c_str(), file);

    if (ProfileWriteString(section.c_str(), key.c_str(), value.c_str(), file) == 1 &&
        ProfileGetText(section.c_str(), key.c_str(), "\x01", file) != asRead(value))
        std::abort();
    if (ProfileWriteString(section.c_str(), key.c_str(), nullptr, file) == 1 &&
        ProfileGetText(section.c_str(), key.c_str(), "\x01", file) != "\x01")
        std::abort();
    if (ProfileWriteString(section.c_str(), nullptr, nullptr, file) == 1 &&
        !ProfileKeyNames(section.c_str(), file).empty())
        std::abort();
    unlink(file);
    return 0;
}
