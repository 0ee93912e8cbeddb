// A headless terminal per test, with helpers to feed text and read rows.
#pragma once
#include "video/tools/headless.h"
#include "video/zelvideo.h"

#include <gtest/gtest.h>

#include <string>

class TerminalTest : public testing::Test {
  protected:
    // Can be called again within a test to get a new terminal. It replaces t, ctx and es, so
    // copies of the old pointers must not be used afterwards.
    void Open(int emulation = 11, int rows = 24, int cols = 80, int scrollLines = 1000) {
        Close();
        HeadlessOptions o;
        o.emulation = emulation;
        o.rows = rows;
        o.cols = cols;
        o.scrollLines = scrollLines;
        t = HeadlessCreate(o);
        ASSERT_NE(t, nullptr);
        ctx = t->ctx;
        es = t->es;
    }
    void SetUp() override { Open(); }
    void TearDown() override { Close(); }
    // The first Open comes here with t still null, so HeadlessDestroy has to accept null. Clearing
    // t keeps a second Close from destroying the same terminal twice.
    void Close() {
        HeadlessDestroy(t);
        t = nullptr;
    }
    // Replaces the block of the call before. A plain literal ends at its first zero byte, so input
    // containing one needs a string built with a length.
    void Feed(std::string bytes) {
        buffer = std::move(bytes);
        SetEmulatorData(ctx, reinterpret_cast<unsigned char*>(buffer.data()), int(buffer.size()));
    }
    // Empty cells hold 0 and read as spaces, and trailing spaces are cut, so a blank row compares
    // equal to "".
    std::string Row(int r) const {
        std::string s;
        for (int c = 0; c < es->activeCols; ++c) {
            unsigned char ch = ctx->chars[CellIndex(r, c)];
            s += ch ? char(ch) : ' ';
        }
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }
    // The line is a fixed array of kRowStride cells; the text ends at the first zero or, without
    // one, at the end of the array.
    static std::string LineText(const ScrollbackLine* line) {
        std::string s(reinterpret_cast<const char*>(line->chars), kRowStride);
        s = s.substr(0, s.find('\0'));
        while (!s.empty() && s.back() == ' ')
            s.pop_back();
        return s;
    }

    HeadlessTerminal* t = nullptr;
    TerminalContext* ctx = nullptr;
    EmulatorState* es = nullptr;
    std::string buffer; // the block, which the engine may change in place
};
