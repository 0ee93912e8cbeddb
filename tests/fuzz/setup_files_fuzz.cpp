// The setup's two control files: any text as setup.in (every entry must be
// a plain relative name of at most 80 characters) and as setup.inf (every
// value read must fit its buffer).
#include "platform/atomic_file.h"
#include "setup/file_list.h"
#include "setup/setup_inf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
const std::string& scratch() {
    static std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kelvane-fuzz-setup-" + std::to_string(getpid()) + ".inf";
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<FileEntry> entries;
    ParseFileList(text, &entries);
    for (const FileEntry& e : entries) {
        if (e.name.size() > kMaxListName || !IsPlainRelativePath(e.name) ||
            !IsPlainRelativePath(e.sourceName))
            std::abort();
        if (e.sourceName != (e.compressed ? CompressedName(e.name) : e.name)) std::abort();
    }

    if (text.find('\0') != std::string::npos) return 0;
    const char* file = scratch().c_str();
    if (!ReplaceFileAtomically(file, text, false)) return 0;
    SetupInfo info{};
    ReadSetupInfo(file, &info);
    if (std::strlen(info.headerText) > 126 || std::strlen(info.directoryPrompt) > 515) std::abort();
    for (const char* prefix : {"IniFile", "ReplaceItem"})
        for (const std::string& v : ReadNumberedKeys("Program", prefix, 256, file))
            if (v.empty() || v.size() > 255) std::abort();
    ReadNumberedKeys("WindowsSystem", "WindowsFile", 516, file);
    unlink(file);
    return 0;
}
