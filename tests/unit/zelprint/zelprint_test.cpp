// ZELPRINT against a real print server: cupsd of the test's own with a
// cups-pdf queue (the PDFs are read back with pdftotext) and a raw queue
// writing to a file.
#include "libs/zelprint/zelprint.h"
#include "tests/support/print_server.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <string>

namespace {

constexpr int kJobWaitMs = 90000; // gs runs per job; the machine is shared

// Opened in binary so that the bytes compare exactly with what was sent. A file that cannot be
// opened gives an empty string, not an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrintLibraryTest : public testing::Test {
  protected:
    // One server serves the whole suite, because starting one per test would be slow. A failed
    // start is kept in problem_ instead of failing here, and SetUp then skips each test with that
    // text.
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
    }
    // Prints lines in face/points as the program's text printing does.
    static bool PrintLines(const std::vector<std::string>& lines, int points) {
        // The calls must keep this order: the job is opened, the page laid out, the paragraph
        // started, its lines fed, and only then are paragraph and job finished. The result is true
        // only if DonePrinting reports 1.
        if (!InitializePrinter(nullptr)) return false;
        PageLayoutSetup(50, 75, 50, 50);
        StartParagraph("DejaVu Sans Mono", points, 0);
        // An aborted line drops the job through AbortPrinting; the comma expression then makes the
        // function return false.
        for (const auto& line : lines)
            if (ParagraphText(line.c_str()) == kPrintAborted) return AbortPrinting(), false;
        FinishParagraph();
        return DonePrinting() == 1;
    }
    // Mean height of the words of pdf that are made of letters.
    static double WordHeight(const std::string& pdf, const std::string& word) {
        // Gives 0 when the word is not in the PDF, so callers assert a positive height before they
        // divide by it.
        double sum = 0;
        int n = 0;
        for (const PdfWord& w : PdfWords(pdf))
            if (w.text == word) sum += w.height, ++n;
        return n ? sum / n : 0;
    }
    static PrintServer* server_;
    static std::string problem_;
};
PrintServer* PrintLibraryTest::server_ = nullptr;
std::string PrintLibraryTest::problem_;

TEST_F(PrintLibraryTest, TheDefaultPrinterIsTheServersDefaultQueue) {
    PrinterDevice device{};
    ASSERT_EQ(DefaultPrinterDevice(&device), 1);
    EXPECT_EQ(device.name, server_->PdfQueue());
    EXPECT_EQ(device.port, server_->PdfQueue());
    EXPECT_EQ(SelectDefaultPrinter(nullptr), 1);
}

TEST_F(PrintLibraryTest, TextLinesReachThePdfInTheChosenSize) {
    ASSERT_EQ(SelectDefaultPrinter(nullptr), 1);
    // The server is shared, so PDFs of earlier tests may already be there. Counting first lets the
    // test wait for one more than that number.
    std::size_t before = server_->Pdfs().size();
    ASSERT_TRUE(PrintLines({"Quarterly figures", "alpha beta gamma", "", "last line"}, 8));
    ASSERT_TRUE(server_->WaitForPdfs(before + 1, kJobWaitMs)) << server_->Directory();
    std::string small = server_->Pdfs().back();
    std::string text = PdfText(small);
    EXPECT_NE(text.find("Quarterly figures"), std::string::npos) << text;
    EXPECT_NE(text.find("alpha beta gamma"), std::string::npos) << text;
    EXPECT_NE(text.find("last line"), std::string::npos) << text;

    ASSERT_TRUE(PrintLines({"alpha beta gamma"}, 16));
    ASSERT_TRUE(server_->WaitForPdfs(before + 2, kJobWaitMs));
    std::string large = server_->Pdfs().back();
    double h8 = WordHeight(small, "alpha"), h16 = WordHeight(large, "alpha");
    ASSERT_GT(h8, 0) << PdfText(small);
    ASSERT_GT(h16, 0) << PdfText(large);
    // A word's box is about the font's line height: 1 to 1.5 times its size.
    EXPECT_GT(h8, 8 * 0.9);
    // For 8 points the accepted height lies between 7.2 and 12.8, wide enough for differing font
    // metrics.
    EXPECT_LT(h8, 8 * 1.6);
    // Doubling the point size must double the height: any ratio from 1.7 to 2.3 passes.
    EXPECT_NEAR(h16 / h8, 2.0, 0.3);
}

TEST_F(PrintLibraryTest, AFormFeedStartsANewPage) {
    ASSERT_EQ(SelectDefaultPrinter(nullptr), 1);
    std::size_t before = server_->Pdfs().size();
    ASSERT_TRUE(PrintLines({"first page", "\f", "second page"}, 10));
    ASSERT_TRUE(server_->WaitForPdfs(before + 1, kJobWaitMs));
    std::string text = PdfText(server_->Pdfs().back());
    // A missing piece also fails the order checks below: npos is the largest size_t, so it is
    // never less than a real position.
    std::size_t first = text.find("first page"), ff = text.find('\f'),
                second = text.find("second page");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_LT(first, ff);
    EXPECT_LT(ff, second);
}

TEST_F(PrintLibraryTest, RawBytesArriveUnchanged) {
    std::string bytes;
    // 7 and 256 share no factor, so every run of 256 bytes holds each byte value once, NUL and the
    // control codes included.
    for (int i = 0; i < 3000; ++i)
        bytes += char(i * 7 % 256);
    // The literal is split because E is a hex digit and would otherwise be read as part of the \x
    // escape. These five bytes bring the total to 3005.
    bytes += "\x1b"
             "E\f\r\n";
    RawSpoolJob* job = OpenRawSpool("KelvaneRaw", "Kelvane");
    ASSERT_NE(job, nullptr);
    // Four writes, of 1000, 1000, 1000 and 5 bytes, show that the pieces are joined in order with
    // nothing added between them.
    for (std::size_t at = 0; at < bytes.size(); at += 1000)
        ASSERT_EQ(
            WriteRawSpool(job, bytes.data() + at, std::min<std::size_t>(1000, bytes.size() - at)),
            1);
    ASSERT_EQ(CloseRawSpool(job), 1);
    ASSERT_TRUE(server_->WaitForRaw(bytes.size(), kJobWaitMs));
    EXPECT_EQ(readAll(server_->RawOutput()), bytes);
}

TEST_F(PrintLibraryTest, AnUnknownQueueOpensNoRawJob) {
    EXPECT_EQ(OpenRawSpool("NoSuchQueue", "Kelvane"), nullptr);
    EXPECT_EQ(OpenRawSpool("", "Kelvane"), nullptr);
    EXPECT_EQ(CloseRawSpool(nullptr), 0);
    EXPECT_EQ(WriteRawSpool(nullptr, "x", 1), 0);
}

TEST_F(PrintLibraryTest, CallsOutsideAJobDoNothing) {
    // With no job open, ParagraphText answers kPrintAborted while the other calls answer 0.
    EXPECT_EQ(ParagraphText("nothing"), kPrintAborted);
    EXPECT_EQ(FinishParagraph(), 0);
    EXPECT_EQ(DonePrinting(), 0);
    EXPECT_EQ(AbortPrinting(), 0);
}

} // namespace
