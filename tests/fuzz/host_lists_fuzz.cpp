// The phone directory's host list and bbs.txt from any file text: both
// readers must keep every line and field within the sizes the dialogs show.
#include "app/settings/dialogs/host_lists.h"
#include "platform/atomic_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each input is written to one scratch file per process, and both readers then parse that same
// file, so the bytes are tried as a host list and as a BBS list. A broken bound aborts, which the
// fuzzer reports as a crash. The path is built once, in shared memory when that is writable.
const std::string& scratch() {
    static std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                              "/kelvane-hostlists-fuzz-" + std::to_string(getpid()) + ".txt";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string file(reinterpret_cast<const char*>(data), size);
    // A failed write tests neither reader, so the input is skipped.
    if (!ReplaceFileAtomically(scratch().c_str(), file, false)) return 0;

    std::vector<std::string> hosts;
    if (ReadPhoneDirectoryHosts(scratch().c_str(), &hosts) != 1) std::abort();
    for (const std::string& h : hosts)
        if (h.size() >= std::size_t(kListLineSize) || h.find('\n') != std::string::npos)
            std::abort();
    // Each host must cost at least one byte of input: a 3-byte file may give 3 hosts, an empty
    // file none.
    if (hosts.size() > size) std::abort();

    std::vector<BbsEntry> entries;
    if (ReadBbsFile(scratch().c_str(), &entries) != 1) std::abort();
    for (const BbsEntry& e : entries) {
        if (e.text.size() > std::size_t(kBbsTextChars) ||
            e.address.size() > std::size_t(kBbsAddressChars))
            std::abort();
        if (e.text.find_first_of("\r\n") != std::string::npos ||
            e.address.find_first_of("\r\n") != std::string::npos)
            std::abort();
    }
    if (entries.size() > size) std::abort();
    return 0;
}
