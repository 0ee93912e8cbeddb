// A print server of the test's own (tests/peers/private_cupsd.py): cupsd
// with its files in a scratch directory, on a socket there and a loopback
// port, with a cups-pdf queue as the default (PdfQueue(), PDFs in PdfDir())
// and a raw queue writing to RawOutput() (KelvaneRaw). Start() points
// CUPS_SERVER at it; the object going away stops it by its process group.
//
//   PrintServer cups;
//   if (!cups.Start()) GTEST_SKIP() << cups.Problem();
#pragma once
#include <string>
#include <vector>

class PrintServer {
  public:
    PrintServer() = default;
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    bool Start();
    void Stop();
    // Stops cupsd alone, as a crash would, leaving the fixture's files.
    void KillScheduler();
    const std::string& Problem() const { return problem_; }
    const std::string& Directory() const { return dir_; }
    const std::string& PdfQueue() const { return pdfQueue_; }
    std::string PdfDir() const { return dir_ + "/pdf"; }
    std::string RawOutput() const { return dir_ + "/raw.out"; }
    // PDFs the queue has written so far, oldest first.
    std::vector<std::string> Pdfs() const;
    // Waits (pumping nothing) up to ms for count PDFs whose size stays put.
    bool WaitForPdfs(std::size_t count, int ms) const;
    // Waits up to ms for RawOutput() to hold at least size bytes.
    bool WaitForRaw(std::size_t size, int ms) const;

  private:
    std::string dir_;
    std::string problem_;
    std::string pdfQueue_;
    int pid_ = 0;
};

// One word of pdftotext -bbox: its text and its box height in points.
struct PdfWord {
    std::string text;
    double height;
};
// The words of a PDF (empty when pdftotext is missing or fails).
std::vector<PdfWord> PdfWords(const std::string& pdf);
// pdftotext -layout of the PDF.
std::string PdfText(const std::string& pdf);
