// A headless terminal with a session record and recorded message boxes and
// chooser requests, for the screen actions and the word actions.
#pragma once
#include "app/session/choosers.h"
#include "app/session/session.h"
#include "platform/msgbox.h"
#include "video/tools/headless.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct ScreenFixture {
    explicit ScreenFixture(int cols = 80, int rows = 24) {
        HeadlessOptions o;
        o.emulation = 13;
        o.cols = cols;
        o.rows = rows;
        term = HeadlessCreate(o);
        ctx = term->ctx;
        record = std::make_unique<SessionRecord>();
        // Zeroing leaves the directory names and settings empty, so a test sets only the fields it
        // needs. The counter then starts at 1, which makes 1.txt the first proposed name.
        std::memset(record.get(), 0, sizeof(SessionRecord));
        s = record.get();
        ctx->session = s;
        s->saveScreenCounter = 1;
        SetMessageBoxHook([this](const MessageBoxRecord& r) {
            boxes.push_back(r);
            return IDOK;
        });
        SetChooserHook([this](ChooserRequest* r, std::string* answer) {
            // Recorded before the answer is filled in and the append box changed, so tests see the
            // request as the action made it.
            requests.push_back(*r);
            if (!answers.empty()) {
                *answer = answers.front();
                answers.erase(answers.begin());
            } else {
                *answer = r->initial;
            }
            if (r->appendBox) r->append = appendLeftChecked;
            return chooserOk;
        });
    }
    // The hooks capture this object, so they are replaced before it goes. The session pointer is
    // cleared before the terminal is destroyed, because the record belongs to the fixture and not
    // to the terminal.
    ~ScreenFixture() {
        SetChooserHook(nullptr);
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        ctx->session = nullptr;
        HeadlessDestroy(term);
    }
    void Feed(const std::string& bytes) {
        std::string copy = bytes;
        HeadlessFeed(term, reinterpret_cast<unsigned char*>(copy.data()), int(copy.size()), 0);
    }
    // Cells as the emulator leaves them (characters and attribute bits).
    void Put(int row, int col, const std::string& text, CellAttr bits) {
        for (size_t i = 0; i < text.size(); ++i) {
            int n = CellIndex(row, col + int(i));
            ctx->chars[n] = static_cast<unsigned char>(text[i]);
            // Keeps the low 8 bits of the attribute and replaces everything above them, so bits of
            // 0 also clears an earlier graphics mark.
            ctx->attrs[n] = (ctx->attrs[n] & 0xFF) | bits;
        }
    }
    // Adds the mark to what is already selected, so one call per row builds a selection over
    // several rows.
    void Select(int row, int col, int count) {
        for (int c = col; c < col + count; ++c)
            ctx->attrs[CellIndex(row, c)] |= ATTR_SELECTED;
    }

    HeadlessTerminal* term = nullptr;
    TerminalContext* ctx = nullptr;
    // Owns the record; s and ctx->session only point to it.
    std::unique_ptr<SessionRecord> record;
    SessionRecord* s = nullptr;
    std::vector<MessageBoxRecord> boxes;
    std::vector<ChooserRequest> requests;
    std::vector<std::string> answers; // chooser answers in turn; else the initial text
    bool appendLeftChecked = false;
    bool chooserOk = true;
};
