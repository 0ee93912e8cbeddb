// Jobs of the window through a real print server (the test's own cupsd):
// text on the PDF printer in the chosen size, raw bytes into the spool
// queue, and a print server that has gone away.
#include "app/print/print.h"
#include "tests/support/peers.h"
#include "tests/support/print_server.h"
#include "tests/unit/print/print_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr int kJobWaitMs = 90000; // Ghostscript runs per job; the machine is shared

class ServerPrintTest : public PrintJobTest {
  protected:
    static void SetUpTestSuite() {
        server_ = new PrintServer;
        if (!server_->Start()) problem_ = server_->Problem();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!problem_.empty()) GTEST_SKIP() << "no private print server: " << problem_;
        PrintJobTest::SetUp();
    }
    void TearDown() override {
        unsetenv("PRINTER");
        PrintJobTest::TearDown();
    }
    static PrintServer* server_;
    static std::string problem_;
};
PrintServer* ServerPrintTest::server_ = nullptr;
std::string ServerPrintTest::problem_;

double MeanHeight(const std::string& pdf, const std::string& word) {
    double sum = 0;
    int n = 0;
    for (const PdfWord& w : PdfWords(pdf))
        if (w.text == word) sum += w.height, ++n;
    return n ? sum / n : 0;
}

TEST_F(ServerPrintTest, AHostJobPrintsOnTheDefaultPrinterInThePrintFont) {
    Open("TPOPTIONS=" + std::to_string(PRINT_WINDOWS_PRINTER | PRINT_DELETE_AFTER) +
         "\nPRINTFONT=DejaVu Sans Mono\nPRINTFONTSIZE=14\n");
    std::size_t before = server_->Pdfs().size();
    Feed("\x1b[5iInvoice 2291\r\ntotal due 14.00\r\n\x1b[4i");
    for (const auto& b : boxes)
        ADD_FAILURE() << "box: " << b.text;
    ASSERT_TRUE(server_->WaitForPdfs(before + 1, kJobWaitMs)) << server_->Directory();
    std::string pdf = server_->Pdfs().back();
    std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Invoice 2291"), std::string::npos) << text;
    EXPECT_NE(text.find("total due 14.00"), std::string::npos) << text;
    double h = MeanHeight(pdf, "Invoice");
    EXPECT_GT(h, 14 * 0.9);
    EXPECT_LT(h, 14 * 1.6);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(JobFiles().empty());
}

TEST_F(ServerPrintTest, SpooledJobsArriveUnchanged) {
    setenv("PRINTER", "KelvaneRaw", 1);
    Open("TPOPTIONS=" + std::to_string(PRINT_SPOOL_QUEUE | PRINT_DELETE_AFTER) + "\n");
    std::string job = "\x1b"
                      "E\x1b&l1O";
    for (int i = 0; i < 2500; ++i)
        job += char(' ' + i % 90);
    job += "\r\n\f";
    std::size_t before = 0;
    if (std::filesystem::exists(server_->RawOutput()))
        before = std::filesystem::file_size(server_->RawOutput());
    Feed("\x1b[5i" + job + "\x1b[4i");
    ASSERT_TRUE(server_->WaitForRaw(before + job.size(), kJobWaitMs));
    // The form feed gained its CR LF in the job file; nothing else changed.
    EXPECT_EQ(ReadFile(server_->RawOutput()).substr(before), job + "\r\n");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(JobFiles().empty());
}

// Last in the suite: the scheduler does not come back.
TEST_F(ServerPrintTest, ZZAStoppedServerRefusesAndTheJobIsKept) {
    setenv("PRINTER", "KelvaneRaw", 1);
    Open("TPOPTIONS=" + std::to_string(PRINT_SPOOL_QUEUE | PRINT_DELETE_AFTER) + "\n");
    server_->KillScheduler();
    auto start = std::chrono::steady_clock::now();
    Feed("\x1b[5inot printed\r\n\x1b[4i");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(SawBox("Cannot get Printer Port!") || SawBox("Error opening printer!") ||
                SawBox("Error writing to printer!"));
    ASSERT_NE(s->smartPrintFile[0], '\0');
    EXPECT_EQ(ReadFile(s->smartPrintFile), "not printed\r\n");
}

} // namespace

namespace {

// A real shell behind telnetd prints through the window to the PDF printer.
class ShellPrintTest : public ServerPrintTest {
  protected:
    void SetUp() override {
        ServerPrintTest::SetUp();
        if (IsSkipped()) return;
        if (!telnet_.StartTelnet()) GTEST_SKIP() << telnet_.Problem();
    }
    void ConnectToShell(const std::string& term) {
        SetSettingsReadOnly(false);
        WriteSettings(term + "HOST=Shell\n[Shell]\nPhone=127.0.0.1\nnetwork=2\nemulation=13\n" +
                      "TELNETPORT=" + std::to_string(telnet_.Port()) + "\n");
        ASSERT_TRUE(Create());
        SendMessage(hwnd, WM_COMMAND, 305, 0);
        ASSERT_EQ(ctx->connected, 1);
        // The shell's prompt: typing before it may be lost in the set-up.
        ASSERT_TRUE(PumpUntil([&] { return ScreenHas("# ") || ScreenHas("$ "); }, 20000));
        PumpUntil([] { return false; }, 1000); // the rest of the option negotiation
    }
    bool ScreenHas(const std::string& text) const {
        for (int r = 0; r < ctx->rows; ++r) {
            std::string row(reinterpret_cast<const char*>(ctx->chars + CellIndex(r, 0)), 80);
            if (row.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void Type(const std::string& line) { SendHostString(ctx, line.c_str()); }
    TestPeer telnet_;
};

TEST_F(ShellPrintTest, PrintfFromTheHostMakesAPage) {
    ConnectToShell("TPOPTIONS=" + std::to_string(PRINT_WINDOWS_PRINTER | PRINT_DELETE_AFTER) +
                   "\nPRINTFONT=DejaVu Sans Mono\nPRINTFONTSIZE=10\n");
    std::size_t before = server_->Pdfs().size();
    Type("printf '\\033[5iPrinted by the shell\\r\\n\\033[4i'\r");
    // The window reads the shell's output while the job goes through.
    ASSERT_TRUE(PumpUntil([&] { return server_->Pdfs().size() > before; }, kJobWaitMs));
    ASSERT_TRUE(server_->WaitForPdfs(before + 1, kJobWaitMs)) << server_->Directory();
    std::string text = PdfText(server_->Pdfs().back());
    EXPECT_NE(text.find("Printed by the shell"), std::string::npos) << text;
    // The typed command line itself is on the screen, not on the page.
    EXPECT_EQ(text.find("printf"), std::string::npos) << text;
}

TEST_F(ShellPrintTest, AutoPrintModeCollectsTheLinesShown) {
    ConnectToShell("TPOPTIONS=2\nUSERPRINTFILE=" + Path("auto.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    Type("printf '\\033[?5iauto printed line\\r\\n\\033[?4i'\r");
    ASSERT_TRUE(PumpUntil(
        [&] { return ReadFile(Path("auto.txt")).find("auto printed line") != std::string::npos; },
        20000))
        << ReadFile(Path("auto.txt"));
    EXPECT_TRUE(boxes.empty());
}

} // namespace
