/*
 * Turns address text from outside into a host and a port, or refuses it with a reason. Both
 * parsers turn down control bytes and ';', split the text at its separators, check the parts and
 * write the result only after the last check, so a refused text leaves the caller's TelnetAddress
 * as it was. Text with the telnet scheme and "//" falls under the stricter URL rules even when it
 * arrives at the plain parser.
 */
#include "app/net/telnet_address.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr const char kScheme[] = "telnet";
constexpr size_t kMaxHostLength = 253; // the longest DNS name
constexpr size_t kMessageChars = 60;

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Percent escapes decoded; false on a broken one.
bool decodePercent(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            *out += in[i];
            continue;
        }
        // Both digits must lie inside the text: for "%4" the index i + 2 is past the end, so hi
        // and lo are -1 and the escape is refused. "%41" gives 4 * 16 + 1 = 65, an 'A'.
        int hi = i + 2 < in.size() ? hexValue(in[i + 1]) : -1;
        int lo = hi >= 0 ? hexValue(in[i + 2]) : -1;
        if (lo < 0) return false;
        *out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool hostNameChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_';
}

// A DNS-style name or a dotted IPv4 address.
bool validUrlHost(const std::string& host, std::string* why) {
    if (host.empty()) return fail(why, "the URL names no host");
    if (host.size() > kMaxHostLength) return fail(why, "the host name is too long");
    if (host.front() == '-') return fail(why, "the host name starts with '-'");
    for (char c : host)
        if (!hostNameChar(static_cast<unsigned char>(c)))
            return fail(why, "the host name holds a character that is not allowed in it");
    return true;
}

// authority = host [ ":" port ], after "telnet://" and before the path.
bool readAuthority(const std::string& authority, TelnetAddress* out, std::string* why) {
    if (authority.find('@') != std::string::npos)
        return fail(why, "the URL carries user information");
    if (!authority.empty() && authority.front() == '[')
        return fail(why, "IPv6 addresses are not supported");
    // The colon is looked for before decoding, so an escaped one ("%3A") cannot separate host and
    // port; it lands in the host, where the character check refuses it.
    size_t colon = authority.find(':');
    std::string host, port;
    if (!decodePercent(authority.substr(0, colon), &host))
        return fail(why, "the host has a broken percent escape");
    host = lower(host);
    if (!validUrlHost(host, why)) return false;
    if (colon != std::string::npos) {
        std::string text = authority.substr(colon + 1);
        // An empty port means the default one.
        if (!text.empty() && !ParseTcpPort(text, &port))
            return fail(why, "the port is not a number from 1 to 65535");
    }
    out->host = host;
    out->port = port;
    return true;
}

bool startsWithScheme(const std::string& text) {
    // sizeof counts the closing NUL, so n is 6. The size test must come first because text[n] is
    // read next.
    size_t n = sizeof kScheme - 1;
    return text.size() > n && text[n] == ':' && lower(text.substr(0, n)) == kScheme;
}

} // namespace

bool HasUnsafeAddressByte(const std::string& text) {
    for (char ch : text) {
        // With a signed char, bytes from 0x80 up would be negative and pass for control
        // characters.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == ';') return true;
    }
    return false;
}

bool ParseTcpPort(const std::string& text, std::string* out) {
    // Leading zeros are accepted within the 16 characters: "0023" adds up to 23 and is stored as
    // "23".
    if (text.empty() || text.size() > 16) return false;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > 65535) return false;
    if (out) *out = std::to_string(value);
    return true;
}

bool ParseTelnetUrl(const std::string& text, TelnetAddress* out, std::string* why) {
    if (HasUnsafeAddressByte(text)) return fail(why, "the URL holds a control character or ';'");
    if (!startsWithScheme(text)) return fail(why, "it is not a telnet URL");
    // sizeof kScheme is 7, the length of the scheme plus its colon.
    std::string rest = text.substr(sizeof kScheme);
    if (rest.compare(0, 2, "//") != 0) return fail(why, "the URL has no host part");
    rest.erase(0, 2);
    size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    std::string tail = end == std::string::npos ? std::string() : rest.substr(end);
    if (!tail.empty() && tail != "/") return fail(why, "the URL has a path, a query or a fragment");
    TelnetAddress a;
    if (!readAuthority(authority, &a, why)) return false;
    *out = a;
    return true;
}

bool ParseHostAddress(const std::string& text, TelnetAddress* out, std::string* why) {
    // Without "//" the scheme word is an ordinary host name: "telnet:23" means host "telnet", port
    // 23.
    if (startsWithScheme(text) && text.compare(sizeof kScheme, 2, "//") == 0)
        return ParseTelnetUrl(text, out, why);
    if (HasUnsafeAddressByte(text))
        return fail(why, "the address holds a control character or ';'");
    if (text.empty()) return fail(why, "the address is empty");
    if (text.front() == '-') return fail(why, "the address starts with '-'");
    std::string host = lower(text), port;
    size_t colon = host.find(':');
    if (colon != std::string::npos) {
        std::string portText = host.substr(colon + 1);
        // Unlike in a URL, a colon without a number is refused here: "host:" and "host:/" both
        // leave an empty port text.
        if (!portText.empty() && portText.back() == '/') portText.pop_back();
        if (!ParseTcpPort(portText, &port))
            return fail(why, "the port is not a number from 1 to 65535");
        host.erase(colon);
    }
    if (host.empty()) return fail(why, "the address names no host");
    out->host = host;
    out->port = port;
    return true;
}

std::string PrintableForMessage(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Tested before each character, so an escape begun at length 59 still goes in whole (63),
        // and "..." is added only when text remains.
        if (out.size() >= kMessageChars) return out + "...";
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}
