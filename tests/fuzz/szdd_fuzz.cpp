// Any bytes as a distribution file: the copy either fails and leaves no
// file, or succeeds with exactly the length an SZDD header promises (or the
// bytes themselves when they are not SZDD).
#include "setup/expand.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string scratch(const char* what) {
    return std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
           "/kelvane-fuzz-szdd-" + std::to_string(getpid()) + what;
}
off_t sizeOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const std::string in = scratch(".in"), out = scratch(".out");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    unlink(out.c_str());
    CopyResult r = CopyExpanded(in, out);
    off_t got = sizeOf(out);
    if (r.status != CopyStatus::Ok) {
        if (got != -1) std::abort();
    } else if (IsSzddData(data, size)) {
        if (size < 14) std::abort();
        off_t promised =
            off_t(data[10] | data[11] << 8 | data[12] << 16 | std::uint32_t(data[13]) << 24);
        if (got != promised) std::abort();
    } else if (got != off_t(size)) {
        std::abort();
    }
    unlink(out.c_str());
    return 0;
}
