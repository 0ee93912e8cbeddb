/*
 * Runs the challenge exchange that comes before any telnet traffic on an encrypted host, then puts
 * the connection's bytes through the cipher streams it made. The prepare step must come before the
 * connect, because its phrase lookup sets loginState to 0 and fills the user name and phrase the
 * later steps need. Received blocks then move loginState from 0 to 1 (version accepted) and to 2
 * (challenge taken), and from 2 on they are left to the telnet engine. The end step releases the
 * schedule and streams and clears their pointers, which the installed filters still read.
 */
#include "app/net/encrypted_login.h"

#include "app/net/cipher_stream.h"
#include "app/net/des_library.h"
#include "app/net/net.h"
#include "app/net/phrase_file.h"
#include "app/session/session.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "platform/msgbox.h"
#include "video/context.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kChallengeLength = 8;
constexpr unsigned char kProtocolVersion[] = "1.00";
constexpr unsigned char kClientName[] = "Kelvane";

bool inUse(const SessionRecord* s) {
    return s->desloginEnabled && s->desLibraryPresent;
}

void showPicture(TerminalContext* ctx, int picture) {
    if (GetSessionHooks().showPicture)
        GetSessionHooks().showPicture(ctx, STATBAR_PANE_HOLD, picture);
}

void failAndClose(TerminalContext* ctx, const char* text) {
    CloseConnection(SessionWindow(), ctx);
    MessageBox(SessionWindow(), text, kAppCaption, MB_OK | MB_ICONERROR);
}

void sendIdentity(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // sizeof counts the closing zero, so the version goes out as 5 bytes and each of the three
    // strings reaches the server with its terminator.
    SendHostData(ctx, kProtocolVersion, int(sizeof kProtocolVersion));
    SendHostData(ctx, kClientName, int(sizeof kClientName));
    // The length is capped one short of the array, so adding the terminator's byte cannot read
    // past loginUser.
    SendHostData(ctx, reinterpret_cast<const unsigned char*>(s->loginUser),
                 int(strnlen(s->loginUser, sizeof s->loginUser - 1)) + 1);
}

// The challenge under a schedule made from the pass phrase with flag.
void blockUnderPhrase(const SessionRecord* s, int flag, const unsigned char* challenge,
                      unsigned char* out) {
    DesSchedule schedule = DesScheduleForText(s->loginPhrase, flag);
    DesLibrary()->block(out, challenge, schedule);
    DesScheduleFree(schedule);
}

void answerChallenge(TerminalContext* ctx, const unsigned char* challenge) {
    SessionRecord* s = ctx->session;
    unsigned char response[kChallengeLength];
    // The same challenge is enciphered twice, under schedules that differ in the flag: the flag 1
    // result is sent as the answer, the flag 0 result stays here as the session key.
    blockUnderPhrase(s, 1, challenge, response);
    // No stream exists yet, so the response goes out as it is.
    SendHostData(ctx, response, kChallengeLength);
    unsigned char keyBytes[kChallengeLength];
    blockUnderPhrase(s, 0, challenge, keyBytes);
    // The phrase can go only now, since both blocks above are made from it.
    WipeSecret(s->loginPhrase, sizeof s->loginPhrase);
    s->sessionSchedule = DesLibrary()->makeSchedule(0, keyBytes, kChallengeLength, 0);
    WipeSecret(keyBytes, sizeof keyBytes);
    // Direction 0 enciphers and 1 deciphers; both streams use the one session schedule, so neither
    // may free it.
    s->sendStream = CipherStreamNew(s->sessionSchedule, 0);
    s->receiveStream = CipherStreamNew(s->sessionSchedule, 1);
}

} // namespace

int EncryptedLoginPrepare(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!inUse(s)) return 1;
    if (PhraseFileLookup(ctx) < 0) return -1;
    showPicture(ctx, STATBAR_PIC_ENCRYPTED);
    s->encryptedStatus = 1;
    return 1;
}

bool EncryptedLoginOffer(TerminalContext* ctx, unsigned char* bytes, int count) {
    SessionRecord* s = ctx->session;
    if (!inUse(s) || s->loginState >= 2) return false;
    EncryptedLoginStep(ctx, bytes, count);
    return true;
}

void EncryptedLoginStep(TerminalContext* ctx, unsigned char* bytes, int count) {
    SessionRecord* s = ctx->session;
    if (s->loginState == 0) {
        // Only the first byte of the answer is compared, so "1.00" and "1.05" both pass; an empty
        // block fails.
        if (count > 0 && bytes[0] == '1') {
            s->loginState = 1;
            s->sessionSchedule = nullptr;
            sendIdentity(ctx);
        } else {
            failAndClose(ctx, "Deslogin version does not match");
        }
        return;
    }
    if (s->loginState != 1) return;
    NetSetFilters(ctx, EncryptedLoginSendFilter, EncryptedLoginReceiveFilter);
    s->loginState = 2;
    // The challenge has to arrive as one block of exactly 8 bytes, because answerChallenge reads
    // that many without a check of its own.
    if (count != kChallengeLength || !DesLibrary()) {
        failAndClose(ctx, "Deslogin failure on signature");
        return;
    }
    answerChallenge(ctx, bytes);
}

void EncryptedLoginEnd(TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    // Wiped ahead of the inUse test, so a phrase does not outlast a session whose encrypted login
    // is off.
    WipeSecret(s->loginPhrase, sizeof s->loginPhrase);
    if (!inUse(s)) return;
    showPicture(ctx, STATBAR_PIC_NORMAL);
    s->encryptedStatus = 0;
    DesScheduleFree(s->sessionSchedule);
    // The connection's streams share sessionSchedule; the file streams own theirs.
    CipherStreamRelease(s->sendStream, false);
    CipherStreamRelease(s->receiveStream, false);
    CipherStreamRelease(s->fileEncryptStream, true);
    CipherStreamRelease(s->fileDecryptStream, true);
    s->sessionSchedule = nullptr;
    // The filters outlive the session, so they must find null here and not a released stream.
    s->sendStream = s->receiveStream = s->fileEncryptStream = s->fileDecryptStream = nullptr;
}

// The filters stay installed for the program's run, so they take the streams
// of the session attached now, not of the one that installed them.
void EncryptedLoginSendFilter(TerminalContext*, unsigned char* bytes, int count) {
    TerminalContext* ctx = SessionContext();
    if (ctx && count > 0) CipherStreamApply(ctx->session->sendStream, bytes, bytes, count);
}

void EncryptedLoginReceiveFilter(TerminalContext*, unsigned char* bytes, int count) {
    TerminalContext* ctx = SessionContext();
    if (!ctx || count <= 0) return;
    std::vector<unsigned char> scratch(static_cast<size_t>(count));
    CipherStreamApply(ctx->session->receiveStream, scratch.data(), bytes, count);
    std::memcpy(bytes, scratch.data(), size_t(count));
}
