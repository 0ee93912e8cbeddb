// Host addresses from outside (telnet:// URLs, host:port, bbs.txt entries):
// whatever is accepted is a host without unsafe bytes and a port 1..65535.
#include "app/net/telnet_address.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(const TelnetAddress& a, bool url) {
    if (a.host.empty() || a.host[0] == '-' || HasUnsafeAddressByte(a.host)) std::abort();
    if (!a.port.empty() && !ParseTcpPort(a.port, nullptr)) std::abort();
    if (!url) return;
    for (char c : a.host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    TelnetAddress a;
    std::string why;
    if (ParseTelnetUrl(text, &a, &why)) check(a, true);
    if (ParseHostAddress(text, &a, &why)) check(a, false);
    std::string shown = PrintableForMessage(text);
    for (char c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            std::abort();
    return 0;
}
