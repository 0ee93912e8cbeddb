// The phrase file: one line per user, "name  pass phrase", '#' comments,
// optionally stored enciphered under a password of its own.
#pragma once
#include <functional>

struct CipherStream;
struct TerminalContext;

constexpr int kPhraseLength = 255;

// Scans the bytes that next() yields (-1 at the end) for user's line and
// copies its pass phrase (at most kPhraseLength characters, NUL-terminated)
// into phrase[kPhraseLength + 1]. CR is ignored everywhere; a byte with its
// high bit set, a missing or empty phrase, or the end of the file before the
// phrase's LF all fail. Returns true when found.
bool PhraseFileScan(const std::function<int()>& next, const char* user, char* phrase);

// Reads the phrase file for loginUser (asking for the file's password when
// Encrypted is set in [TERM], and for the user name when none is set) and
// keeps the pass phrase in loginPhrase. Returns 1 when found, -1 otherwise.
int PhraseFileLookup(TerminalContext* ctx);

// Enciphers (direction 0) or deciphers (1) the phrase file with a stream for
// key: the result goes to a new file in the same directory, which then
// replaces the phrase file, so a failure leaves the old file whole. Shows
// what went wrong; returns true on success.
bool PhraseFileTransform(TerminalContext* ctx, const char* key, int direction);
