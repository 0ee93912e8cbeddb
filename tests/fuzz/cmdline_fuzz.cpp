// The command-line reader on arbitrary arguments (a telnet:// URL handed
// over by the desktop is outside input; NUL bytes separate the arguments):
// it must end, a refused line keeps nothing, and what it keeps is safe to
// write into the settings file.
#include "app/net/telnet_address.h"
#include "app/shell/cmdline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (size_t at = 0;;) {
        size_t nul = text.find('\0', at);
        args.push_back(text.substr(at, nul == std::string::npos ? nul : nul - at));
        if (nul == std::string::npos) break;
        at = nul + 1;
    }
    CommandLineOptions o = ReadCommandLine(args);
    if (!o.refused.empty() && (!o.host.empty() || !o.port.empty() || !o.script.empty() ||
                               !o.settingsFile.empty() || o.argumentCount != 0))
        std::abort();
    if (o.valid && o.refused.empty()) {
        if (HasUnsafeAddressByte(o.host) || (!o.port.empty() && !ParseTcpPort(o.port, nullptr)))
            std::abort();
        for (char c : o.script)
            if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    return 0;
}
