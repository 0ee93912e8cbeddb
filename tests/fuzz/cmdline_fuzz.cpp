// The command-line reader on arbitrary text (a telnet:// URL handed over by
// the desktop is outside input): it must end, and what it keeps must come
// from the text.
#include "app/shell/cmdline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    CommandLineOptions o = ReadCommandLine(text.c_str());
    if (o.valid && o.host.size() + o.port.size() + o.script.size() > text.size()) std::abort();
    return 0;
}
