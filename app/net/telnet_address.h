// Host addresses that come from outside: a telnet:// URL handed over by the
// desktop, a host and port on the command line, an address in bbs.txt. Each
// is read as what it is and refused whole when any part is not a host name
// or a port, so nothing of it can turn into an option or a settings line.
#pragma once
#include <string>

struct TelnetAddress {
    std::string host; // lower case
    std::string port; // decimal 1..65535; empty when none was given
};

// A telnet URL by RFC 3986: "telnet://" (scheme in any case), a host and an
// optional ":port", then at most one "/". No user information, path, query
// or fragment. The host is a name of letters, digits, '-', '.' and '_' (not
// starting with '-') or an IPv4 address; percent escapes are decoded first.
bool ParseTelnetUrl(const std::string& text, TelnetAddress* out, std::string* why);

// A telnet URL, or "host" or "host:port" (a trailing '/' after the port is
// dropped). The host is lower-cased; it may be the name of a host section,
// so it need not be a DNS name, but it holds no control character and no
// ';' and does not start with '-'.
bool ParseHostAddress(const std::string& text, TelnetAddress* out, std::string* why);

// A TCP port as decimal digits, 1..65535, normalised (no leading zeros) into
// *out. An empty text is not a port.
bool ParseTcpPort(const std::string& text, std::string* out);

// True when text holds a control character (below 0x20 or 0x7F) or ';'.
bool HasUnsafeAddressByte(const std::string& text);

// text for a message: control bytes and bytes from 0x7F up as \xNN, cut to
// about 60 characters.
std::string PrintableForMessage(const std::string& text);
