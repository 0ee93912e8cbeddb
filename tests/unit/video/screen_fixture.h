// A terminal window with real fonts painting into its back buffer, for the
// pixel tests of rendering, blinking, selection and the logo.
#pragma once
#include "platform/dc.h"
#include "platform/window.h"
#include "video/context.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Every palette entry a different colour, so a pixel names its entry.
COLORREF TestPaletteEntry(int i);
// Paint messages the test windows have handled.
int& PaintMessages();

class ScreenFixture : public ::testing::Test {
  public:
    void SetUp() override;
    void TearDown() override;

    // Rebuilds the normal fonts from a face and character set.
    void UseNormalFace(const char* face, int charSet);
    void Put(int row, int col, unsigned char ch, CellAttr a);
    void Refresh(); // every row and all 132 columns
    const QImage& Screen() const;
    // The pixels of screen cell (row, col).
    QImage Cell(int row, int col) const;
    // Pixels of the cell exactly equal to the colour.
    int CountInCell(int row, int col, COLORREF color) const;
    // Whether pixel row y of the cell (from its top) is all one colour.
    bool CellRowIs(int row, int col, int y, COLORREF color) const;

    HWND hwnd = nullptr;
    std::unique_ptr<TerminalContext> ctx;
    std::unique_ptr<EmulatorState> es;
    std::unique_ptr<unsigned char[]> chars;
    std::unique_ptr<CellAttr[]> attrs;
    std::string tempDir;
};
