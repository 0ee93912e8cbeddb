/*
 * Finds a user's pass phrase in a text file of name and phrase lines, and rewrites that file under
 * a key. The lookup hands the scan a byte source that passes each byte through the decipher
 * stream, so the scan works the same on plain and enciphered files. The streams live in two
 * session slots, own their schedules, and are exchanged through replaceStream so that the old one
 * is released. The rewrite goes to a temporary file that takes the original's place only when
 * complete.
 */
#include "app/net/phrase_file.h"

#include "app/net/cipher_stream.h"
#include "app/session/choosers.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/settings_file.h"
#include "platform/bounded.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "video/context.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace {

// LF counts as blank too, so loops that must stay on one line test for it first.
bool blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f';
}

// The next byte that counts: CR is dropped; -1 at the end, -2 for a byte
// with its high bit set.
int nextByte(const std::function<int()>& next) {
    for (;;) {
        int c = next();
        if (c < 0) return -1;
        if (c == '\r') continue;
        // Callers treat every negative value as the end, so a high-bit byte, as a wrong password
        // may produce, stops the scan.
        return (c & 0x80) ? -2 : c;
    }
}

// Skips to the end of the line; false when the file ends or a bad byte comes.
bool skipLine(const std::function<int()>& next) {
    for (;;) {
        int c = nextByte(next);
        if (c < 0) return false;
        if (c == '\n') return true;
    }
}

// After the user's name: blanks, then the phrase up to its LF.
bool readPhrase(const std::function<int()>& next, int c, char* phrase) {
    // Enters with the byte that ended the name. A line with no phrase, or a last line without its
    // LF, gives false.
    while (c != '\n' && blank(c))
        c = nextByte(next);
    if (c < 0 || c == '\n') return false;
    int n = 0;
    for (; c != '\n'; c = nextByte(next)) {
        if (c < 0) {
            // No half phrase is left behind.
            std::memset(phrase, 0, size_t(n) + 1);
            return false;
        }
        // Bytes beyond kPhraseLength are dropped, but the line is still read to its LF; the last
        // place is kept for the zero.
        if (n < kPhraseLength) phrase[n++] = char(c);
    }
    phrase[n] = '\0';
    return true;
}

void errorBox(const char* text) {
    MessageBox(SessionWindow(), text, kAppCaption, MB_OK | MB_ICONERROR);
}

void replaceStream(CipherStream** slot, CipherStream* stream) {
    // Releasing with true frees the schedule as well, which fits streams made by streamForText.
    CipherStreamRelease(*slot, true);
    *slot = stream;
}

CipherStream* streamForText(const char* text, int direction) {
    DesSchedule schedule = DesScheduleForText(text, 0);
    CipherStream* stream = CipherStreamNew(schedule, direction);
    // A stream takes over its schedule; when none was made, the schedule is still ours to free.
    if (!stream) DesScheduleFree(schedule);
    return stream;
}

// Asks with the masked entry; the answer stays in promptAnswer until wiped.
const char* askMasked(TerminalContext* ctx, const char* question) {
    PromptLine(ctx, question, kMaskedPrompt);
    return ctx->session->promptAnswer;
}

} // namespace

// c holds the next unread byte from one pass to the next. The first line whose name matches
// decides the result, even if its phrase is missing.
bool PhraseFileScan(const std::function<int()>& next, const char* user, char* phrase) {
    phrase[0] = '\0';
    if (!user) return false;
    int c = nextByte(next);
    for (;;) {
        while (c != '\n' && blank(c))
            c = nextByte(next);
        if (c == '\n') {
            c = nextByte(next);
            continue;
        }
        if (c < 0) return false;
        if (c == '#') {
            if (!skipLine(next)) return false;
            c = nextByte(next);
            continue;
        }
        int i = 0;
        // For the user "ann", the line "anna x" stops at the fourth letter, which is not blank,
        // and "an x" stops with part of the name left over; both are skipped.
        while (c >= 0 && !blank(c) && user[i] && c == (unsigned char)user[i]) {
            ++i;
            c = nextByte(next);
        }
        if (c < 0) return false;
        if (!blank(c) || user[i]) {
            // A different name, or one that ends before the user's does.
            if (c != '\n' && !skipLine(next)) return false;
            c = nextByte(next);
            continue;
        }
        return readPhrase(next, c, phrase);
    }
}

int PhraseFileLookup(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    s->loginState = 0;
    if (ProfileGetInt(kTermSection, "Encrypted", 0, s->iniPath) != 0) {
        const char* password = askMasked(ctx, "Enter Phrase file password");
        // The stream is made from the prompt's own buffer, so the wipe has to follow it.
        replaceStream(&s->fileDecryptStream, streamForText(password, 1));
        WipeSecret(s->promptAnswer, sizeof s->promptAnswer);
    } else {
        // A null stream leaves the bytes as they are, and the call also drops a stream left in the
        // slot.
        replaceStream(&s->fileDecryptStream, nullptr);
    }
    if (!s->loginUser[0]) {
        CopyBounded(s->loginUser, sizeof s->loginUser, askMasked(ctx, "Enter UserName"));
        WipeSecret(s->promptAnswer, sizeof s->promptAnswer);
    }
    FILE* file = std::fopen(s->phraseFile, "rb");
    if (!file) return -1;
    CipherStream* stream = s->fileDecryptStream;
    // Bytes are deciphered singly and in file order, because the stream's state carries over from
    // one to the next.
    auto next = [file, stream]() -> int {
        int c = std::fgetc(file);
        if (c == EOF) return -1;
        unsigned char byte = (unsigned char)c;
        CipherStreamApply(stream, &byte, &byte, 1);
        return byte;
    };
    char phrase[kPhraseLength + 1];
    bool found = PhraseFileScan(next, s->loginUser, phrase);
    std::fclose(file);
    // The stream's key comes from the file's password: not kept past its use.
    replaceStream(&s->fileDecryptStream, nullptr);
    if (found) CopyBounded(s->loginPhrase, sizeof s->loginPhrase, phrase);
    WipeSecret(phrase, sizeof phrase);
    return found ? 1 : -1;
}

namespace {

constexpr size_t kCopyBlock = 1024;

// Source through the stream into the open temporary file.
bool transformInto(const char* source, int out, CipherStream* stream) {
    FILE* in = std::fopen(source, "rb");
    if (!in) return false;
    unsigned char block[kCopyBlock];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(block, 1, sizeof block, in);
        if (n > 0) {
            CipherStreamApply(stream, block, block, int(n));
            // write may take less than it was given, so the rest is offered again until the block
            // is out or an error comes.
            for (size_t done = 0; ok && done < n;) {
                ssize_t w = ::write(out, block + done, n - done);
                if (w <= 0)
                    ok = false;
                else
                    done += size_t(w);
            }
        }
        if (!ok || n < sizeof block) break;
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    WipeSecret(block, sizeof block);
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    return ok && ::fsync(out) == 0;
}

} // namespace

bool PhraseFileTransform(TerminalContext* ctx, const char* key, int direction) {
    SessionRecord* s = ctx->session;
    CipherStream* stream = streamForText(key, direction);
    CipherStream** slot = direction == 0 ? &s->fileEncryptStream : &s->fileDecryptStream;
    replaceStream(slot, stream);
    // The key's stream is released once the file is through, whatever happens.
    struct Release {
        CipherStream** slot;
        ~Release() { replaceStream(slot, nullptr); }
    } release{slot};
    // The file itself is replaced, wherever a link to it points from.
    char resolved[PATH_MAX];
    std::string source = ::realpath(s->phraseFile, resolved) ? resolved : s->phraseFile;
    // The temporary file goes in the same directory because rename cannot cross file systems.
    std::string temp = MakeTempFile("kelv", DirectoryPart(source));
    int out = temp.empty() ? -1 : ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0 && transformInto(source.c_str(), out, stream);
    // A late write error may show only at close, so it too keeps the original in place.
    if (out >= 0 && ::close(out) != 0) ok = false;
    if (!ok) {
        if (!temp.empty()) ::unlink(temp.c_str());
        errorBox("Operation Failed!");
        return false;
    }
    // The rename puts the new file in place in one step. If it fails, the temporary file is kept,
    // since the message names it to the user.
    if (::rename(temp.c_str(), source.c_str()) != 0) {
        char text[3 * kPathSize + 80];
        std::snprintf(text, sizeof text,
                      "Fatal Error updating %s, file %s contains\na copy of your old %s",
                      source.c_str(), temp.c_str(), source.c_str());
        MessageBox(SessionWindow(), text, kAppCaption, MB_OK);
        return false;
    }
    return true;
}
