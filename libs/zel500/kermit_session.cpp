/*
 * Moves Kermit packets between a session and its line and reports to the user. Sending builds a
 * packet, keeps it in lastSent for repeats and writes it after any padding; reading feeds line
 * bytes to the session's reader until a frame is complete, broken or late. Negative line results
 * pass up unchanged, for KermitLineResult to translate.
 */
#include "libs/zel500/kermit_session.h"

namespace {

void lineWrite(XferLine* line, const std::string& bytes) {
    line->Write(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
}

} // namespace

void KermitSay(KermitSession& s, const std::string& text) {
    if (s.message) s.message(text.c_str());
}

int KermitReportProgress(KermitSession& s) {
    // Cleared first, so that an abort seen below comes from this call and not an earlier one.
    s.state.result = 0;
    if (s.progress) s.progress(&s.state);
    return s.state.result == XFER_ABORTED ? XFER_ABORTED : 0;
}

void KermitSendRaw(KermitSession& s, const std::string& packet) {
    if (s.link.npad > 0) lineWrite(s.line, std::string(size_t(s.link.npad), char(s.link.padc)));
    lineWrite(s.line, packet);
    s.line->Flush();
}

void KermitSendPacket(KermitSession& s, int seq, char type, const std::string& data, int chkt) {
    // A chkt of 0 selects the agreed check.
    s.lastSent = KermitBuildPacket(seq, type, data, chkt ? chkt : s.link.chkt, s.link.eol);
    KermitSendRaw(s, s.lastSent);
}

int KermitSendError(KermitSession& s, const char* why, int result) {
    std::string text(why);
    size_t used = 0;
    std::string data = KermitEncode(reinterpret_cast<const unsigned char*>(text.data()),
                                    text.size(), 80, s.link, &used);
    KermitSendPacket(s, s.seq, 'E', data);
    s.sentError = true;
    return result;
}

int KermitFarEndStopped(KermitSession& s, const KermitPacket& p) {
    std::string why;
    // The result is ignored: a damaged reason is still shown as far as it decoded.
    KermitDecode(p.data, s.link, &why);
    if (why.size() > 120) why.resize(120);
    for (char& c : why)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127) c = ' ';
    KermitSay(s, "Kermit: the far end stopped: " + why);
    return XFER_PROTOCOL_ERROR;
}

int KermitReadPacket(KermitSession& s, long deadline, KermitPacket* out) {
    for (;;) {
        // The deadline is absolute, so a trickle of noise cannot stretch the wait. A frame half
        // read at the timeout stays in the reader, and the next call can complete it.
        long left = deadline - ElapsedTime();
        if (left <= 0) return KERMIT_TIMED_OUT;
        int c = s.line->ReadByte(int(left));
        if (c == LINE_TIMEOUT) return KERMIT_TIMED_OUT;
        if (c < 0) return c;
        int r = s.reader.Feed(static_cast<unsigned char>(c));
        if (r == KermitReader::NEED_MORE) continue;
        // Bytes that keep coming never wait, so the window gets its turn here.
        if (s.line->Idle() == LINE_GAVE_UP) return PORT_GAVE_UP;
        if (r == KermitReader::BAD_FRAME) return KERMIT_DAMAGED;
        return KermitTakeFrame(s.reader, s.link.chkt, out) ? KERMIT_GOT : KERMIT_DAMAGED;
    }
}

int KermitLineResult(int portResult) {
    return portResult == PORT_GAVE_UP ? XFER_GAVE_UP : XFER_LINE_FAILED;
}
