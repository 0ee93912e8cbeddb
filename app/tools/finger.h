// The finger client: one query user@host on TCP port 79, the answer read
// into a bounded buffer with LF turned into CR LF. Progress and failures go
// to the panel's status field, the answer to its answer field; the caller's
// window stays responsive through the socket layer's waits.
#pragma once
#include <string>

struct TerminalContext;

// What a query writes to: the dialog's status field (675) and answer (677).
struct FingerPanel {
    virtual ~FingerPanel() = default;
    virtual void SetStatus(const char* text) = 0;
    virtual void SetAnswer(const std::string& text) = 0;
};

constexpr int kFingerPort = 79;
constexpr int kFingerBufferSize = 32000;
constexpr long kFingerCountLimit = 31400;
constexpr int kFingerChunk = 254;
constexpr int kFingerHistoryMax = 99;

// One query from text user@host. False for a text without '@' (status
// "Finger format is user@host") or when the socket layer cannot be loaded.
bool FingerLookup(FingerPanel* panel, TerminalContext* ctx, const char* text);
// The exchange: -1 host not found, -2 no socket, -3 connect failed or
// aborted, -4 no memory; otherwise the result of closing the socket.
int FingerQuery(TerminalContext* ctx, FingerPanel* panel, const char* user, const char* host);

// Tests: the port queries go to instead of 79 (0 restores it).
void SetFingerPortForTests(int port);

// One received chunk as it goes into the answer: every LF becomes CR LF and
// adds one to *count; the copy ends at the chunk's first NUL byte.
std::string FingerExpandChunk(const unsigned char* chunk, int n, long* count);

// The history key of entry n ("Finger%.2d").
std::string FingerHistoryKey(int n);
