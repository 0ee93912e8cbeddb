// Host output for a while through a headless main window (the real class,
// no spy recording commands): memory must stay flat once it has warmed up.
// The long run, with its figures, is the soak benchmark in tests/bench/.
#include "app/session/session_control.h"
#include "app/shell/mainwnd.h"
#include "app/standins/standins.h"
#include "app/ui/dialog_run.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "tests/support/escape_grammar.h"

#include <QDialog>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in a quarantine of up to 256 MB, so
// the resident size would measure the quarantine, not the program; a small
// one keeps use-after-free checks and leaves the growth to the program.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=1";
}
#endif

namespace {

constexpr long kMiB = 1 << 20;
constexpr long kAllowedGrowth = 10 * kMiB; // generous: allocator and caches vary

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return resident * sysconf(_SC_PAGESIZE);
}

class HostOutputSoak : public testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kelvane-soak-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        setenv("KELVANE_WINDOWS_DIR", dir_.c_str(), 1);
        // Print passages go to one file here (Save data in file, Overwrite):
        // the soak is about memory, not about a printer for every passage.
        std::ofstream(dir_ + "/kelvane.ini")
            << "[TERM]\nModemSetup=ATZ\nHOST=Near\nTPOPTIONS=2\nUSERPRINTFILE=" << dir_
            << "/print.txt\nUSERPRINTFILE_TYPE=0\n[Near]\nnetwork=2\nemulation=13\n";
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDOK; });
        SetDialogHook([](QDialog* d) { d->done(0); });
        // As in the program: the stand-ins keep nothing.
        RecordPendingCalls(false);
        static bool registered = RegisterMainWindowClass();
        ASSERT_TRUE(registered);
        MainWindowParams params{SW_HIDE, false};
        hwnd_ = CreateMainWindow(params);
        ASSERT_NE(hwnd_, nullptr);
    }
    void TearDown() override {
        if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
        ResetClosingDown();
        PumpMessages();
        SetDialogHook(nullptr);
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        std::filesystem::remove_all(dir_);
    }
    void Feed(const std::string& bytes) {
        constexpr size_t kBlock = 4096;
        for (size_t at = 0; at < bytes.size(); at += kBlock) {
            size_t n = std::min(kBlock, bytes.size() - at);
            ShowReceivedData(hwnd_, reinterpret_cast<const unsigned char*>(bytes.data() + at),
                             int(n));
            PumpMessages(); // what the host posted meanwhile
        }
    }
    std::string dir_;
    HWND hwnd_ = nullptr;
};

// The printer controller's end sequence over and over: every one reaches
// the printing stand-ins, which once kept a record of each call.
TEST_F(HostOutputSoak, PrinterSequencesCostNoMemory) {
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += "\x1b[4i";
    Feed(flood);
    long warm = ResidentBytes();
    for (int round = 0; round < 500; ++round)
        Feed(flood); // 2 MB, a million stand-in calls
    EXPECT_LT(ResidentBytes() - warm, kAllowedGrowth);
    EXPECT_TRUE(PendingCalls().empty());
}

TEST_F(HostOutputSoak, RandomEscapeGrammarKeepsMemoryFlat) {
    EscapeGrammar grammar(20261225);
    for (int i = 0; i < 2; ++i)
        Feed(grammar.Next(kMiB)); // warm-up: screen, scroll-back, fonts
    long warm = ResidentBytes();
    for (int i = 0; i < 6; ++i)
        Feed(grammar.Next(kMiB));
    long growth = ResidentBytes() - warm;
    RecordProperty("rss_growth_bytes", std::to_string(growth));
    EXPECT_LT(growth, kAllowedGrowth);
}

} // namespace
