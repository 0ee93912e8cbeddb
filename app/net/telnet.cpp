// Telnet receive state machine and option negotiation.
#include "app/net/telnet.h"

#include "app/net/trace.h"

#include <algorithm>
#include <cstring>

namespace {

// One instance for all connections: the terminal type reply and the binary transfer flags are
// shared, while everything else is kept per TelnetState.
TelnetGlobals globals;

// Returns -1 for a missing link, a missing send callback or an empty message, so callers need no
// checks of their own.
int linkSend(const TelnetLink* link, const unsigned char* bytes, int count) {
    if (!link || !link->send || count <= 0) return -1;
    return link->send(link->owner, bytes, count);
}

// The count is cleared even when nobody can take the data, so a link without deliver drops it
// instead of filling the buffer.
void flushData(TelnetState* t, const TelnetLink* link) {
    if (t->dataCount > 0 && link && link->deliver)
        link->deliver(link->owner, t->dataBuffer, t->dataCount);
    t->dataCount = 0;
}

void flushReplies(TelnetState* t, const TelnetLink* link) {
    if (t->replyCount > 0) linkSend(link, t->replyBuffer, t->replyCount);
    t->replyCount = 0;
}

// A full buffer is delivered only when one more byte comes; otherwise it waits for the flush at
// the end of TelnetProcess.
void queueData(TelnetState* t, const TelnetLink* link, unsigned char c) {
    if (t->synch) return; // data before the host's Data Mark is flushed
    if (t->dataCount >= kTelnetDataSize) flushData(t, link);
    t->dataBuffer[t->dataCount++] = c;
}

// Plain data between an IAC and a CR, copied in bulk. Returns how much was
// taken: an abort raised while a full buffer is delivered stops the copy
// where the byte-by-byte loop would have stopped.
int queueSpan(TelnetState* t, const TelnetLink* link, const unsigned char* bytes, int n) {
    // During a Synch the whole span counts as taken though none is stored, so the caller moves
    // past it.
    if (t->synch) return n;
    int taken = 0;
    while (taken < n) {
        if (t->dataCount >= kTelnetDataSize) {
            flushData(t, link);
            // Delivery can run code that sets abortReceive. Stopping before the next copy makes
            // the result count only bytes really stored.
            if (t->abortReceive) break;
        }
        int room = std::min(n - taken, kTelnetDataSize - t->dataCount);
        std::memcpy(t->dataBuffer + t->dataCount, bytes + taken, size_t(room));
        t->dataCount += room;
        taken += room;
    }
    return taken;
}

// Where the next byte with a meaning of its own is (IAC, and CR unless
// the host sends binary), remembered so a block is scanned once.
struct SpecialScan {
    // Also stands for "not found", so a failed search is remembered and not repeated in this
    // block.
    const unsigned char* end;
    const unsigned char* iac = nullptr;
    const unsigned char* cr = nullptr;

    static const unsigned char* find(const unsigned char* from, const unsigned char* end,
                                     unsigned char b) {
        const void* at = std::memchr(from, b, size_t(end - from));
        return at ? static_cast<const unsigned char*>(at) : end;
    }
    // A remembered position holds until from passes it. In the block a, b, CR, c, d, IAC a call
    // from 0 finds the CR at 2; from 3 only the CR is searched again, none is found, and the IAC
    // remembered at 5 is returned.
    const unsigned char* next(const unsigned char* from, bool crSpecial) {
        if (!iac || iac < from) iac = find(from, end, TN_IAC);
        if (!crSpecial) return iac;
        if (!cr || cr < from) cr = find(from, end, 13);
        return std::min(iac, cr);
    }
};

// Replies are gathered so that a block's answers go out together; a full buffer is sent early to
// make room.
void queueReply(TelnetState* t, const TelnetLink* link, unsigned char c) {
    if (t->replyCount >= kTelnetReplySize) flushReplies(t, link);
    t->replyBuffer[t->replyCount++] = c;
}

// Only queues the three bytes; they leave with the next flushReplies. The trace entry is made at
// queueing time.
void sendOption(TelnetState* t, const TelnetLink* link, unsigned char verb, int option) {
    queueReply(t, link, TN_IAC);
    queueReply(t, link, verb);
    queueReply(t, link, (unsigned char)option);
    TraceOption('>', verb, option);
}

// Stops at 255, since wrapping to 0 would mean that no reply is due.
void incrementDue(std::uint8_t& due) {
    if (due < 255) ++due;
}

// A negotiation the engine starts itself (DO SGA after WILL ECHO, BINARY):
// skipped when the host's side is already on or already asked for.
void requestDo(TelnetState* t, const TelnetLink* link, int c) {
    std::uint8_t& f = t->optionFlags[c];
    // The on flag counts only when no reply is due, because an outstanding answer may still change
    // it. A wanted flag is enough by itself to skip the request.
    if ((t->remoteRepliesDue[c] == 0 && (f & TF_REMOTE_ON)) || (f & TF_REMOTE_WANTED)) return;
    f |= TF_REMOTE_WANTED;
    // The counter lets willRule and wontRule take the host's answer as a reply, not as a new offer
    // to be answered again.
    incrementDue(t->remoteRepliesDue[c]);
    sendOption(t, link, TN_DO, c);
}

// Our own WILL, the mirror of requestDo.
void requestWill(TelnetState* t, const TelnetLink* link, int c) {
    std::uint8_t& f = t->optionFlags[c];
    if ((t->localRepliesDue[c] == 0 && (f & TF_LOCAL_ON)) || (f & TF_LOCAL_WANTED)) return;
    f |= TF_LOCAL_WANTED;
    incrementDue(t->localRepliesDue[c]);
    sendOption(t, link, TN_WILL, c);
}

// First of every rule: an answer to our own earlier request consumes one
// expected reply (two when the state already matches).
void consumeReply(std::uint8_t& due, bool stateMatches) {
    if (due == 0) return;
    --due;
    if (due > 0 && stateMatches) --due;
}

// What the host may switch on at its end; a WILL for anything else is answered with DONT.
bool acceptRemote(int c) {
    return c == OPT_BINARY || c == OPT_ECHO || c == OPT_SGA || c == OPT_EOR;
}

// What we agree to do ourselves. Echo is missing, so DO ECHO is refused with WONT.
bool acceptLocal(int c) {
    return c == OPT_BINARY || c == OPT_SGA || c == OPT_TERMINAL_TYPE || c == OPT_EOR ||
           c == OPT_NAWS;
}

// Answers only when no reply is due and the option is not yet wanted, which prevents endless DO
// and WILL exchanges. Example for an option we refuse: the first WILL takes due from 1 to 0, DONT
// is queued and due becomes 1 again. The host's WONT then takes it to 0 and is not answered.
void willRule(TelnetState* t, const TelnetLink* link, int c) {
    std::uint8_t& f = t->optionFlags[c];
    consumeReply(t->remoteRepliesDue[c], f & TF_REMOTE_ON);
    if (t->remoteRepliesDue[c] == 0 && !(f & TF_REMOTE_WANTED)) {
        if (acceptRemote(c)) {
            f |= TF_REMOTE_WANTED;
            sendOption(t, link, TN_DO, c);
            // The watchdog runs until the next call of TelnetProcess; TelnetStateWatchdogTick is
            // what it does when the host stays silent.
            if (c == OPT_BINARY) {
                t->binaryWatchdog = 1;
                if (link && link->startWatchdog) link->startWatchdog(link->owner);
            }
            // echoSeen limits this to the first accepted WILL ECHO after a reset.
            if (c == OPT_ECHO && !t->echoSeen) {
                t->echoSeen = 1;
                if (!(t->optionFlags[OPT_SGA] & TF_REMOTE_WANTED)) requestDo(t, link, OPT_SGA);
            }
        } else {
            // The host will answer our DONT, so that answer is counted in advance.
            incrementDue(t->remoteRepliesDue[c]);
            sendOption(t, link, TN_DONT, c);
        }
    }
    // Records what the host announced, even if it was just refused; its WONT clears the flag
    // again.
    f |= TF_REMOTE_ON;
}

// Never refuses a WONT, since an option can always be switched off.
void wontRule(TelnetState* t, const TelnetLink* link, int c) {
    std::uint8_t& f = t->optionFlags[c];
    consumeReply(t->remoteRepliesDue[c], !(f & TF_REMOTE_ON));
    if (t->remoteRepliesDue[c] == 0 && (f & TF_REMOTE_WANTED)) {
        f &= std::uint8_t(~TF_REMOTE_WANTED);
        // DONT confirms only an option that really was on. A WONT that turns down our DO finds the
        // flag clear and just drops the wish.
        if (f & TF_REMOTE_ON) sendOption(t, link, TN_DONT, c);
    }
    f &= std::uint8_t(~TF_REMOTE_ON);
}

// The mirror of willRule for our own side: it uses the local flags and counter and answers with
// WILL or WONT.
void doRule(TelnetState* t, const TelnetLink* link, int c) {
    std::uint8_t& f = t->optionFlags[c];
    consumeReply(t->localRepliesDue[c], f & TF_LOCAL_ON);
    if (t->localRepliesDue[c] == 0 && !(f & TF_LOCAL_WANTED)) {
        if (acceptLocal(c)) {
            f |= TF_LOCAL_WANTED;
            sendOption(t, link, TN_WILL, c);
        } else {
            incrementDue(t->localRepliesDue[c]);
            sendOption(t, link, TN_WONT, c);
        }
    }
    f |= TF_LOCAL_ON;
}

// The mirror of wontRule: WONT is sent only if the option was on at our side.
void dontRule(TelnetState* t, const TelnetLink* link, int c) {
    std::uint8_t& f = t->optionFlags[c];
    consumeReply(t->localRepliesDue[c], !(f & TF_LOCAL_ON));
    if (t->localRepliesDue[c] == 0 && (f & TF_LOCAL_WANTED)) {
        f &= std::uint8_t(~TF_LOCAL_WANTED);
        if (f & TF_LOCAL_ON) sendOption(t, link, TN_WONT, c);
    }
    f &= std::uint8_t(~TF_LOCAL_ON);
}

void handleSubnegotiation(TelnetState* t, const TelnetLink* link) {
    int count = t->subnegEnd;
    TraceSubOption('<', t->subnegBuffer, count);
    // Only a terminal type request, code 1 for SEND, gets an answer; other subnegotiations are
    // traced and dropped. The count is tested first because a short one leaves old bytes in the
    // buffer.
    if (count >= 2 && t->subnegBuffer[0] == OPT_TERMINAL_TYPE && t->subnegBuffer[1] == 1) {
        linkSend(link, globals.terminalTypeReply, globals.terminalTypeLength);
        // Keeps TelnetStateWatchdogTick from sending its ESC.
        globals.terminalTypeSent = 1;
    }
}

// Bytes beyond the buffer are dropped, so an overlong subnegotiation is cut but its end is still
// recognised.
void storeSub(TelnetState* t, unsigned char c) {
    if (t->subnegPointer < kTelnetSubnegSize) t->subnegBuffer[t->subnegPointer++] = c;
}

// Data state: CR is looked at together with the byte after it when the
// block holds one. Returns how many extra input bytes were consumed.
int receiveCr(TelnetState* t, const TelnetLink* link, const unsigned char* next, int remaining) {
    // The CR itself is passed on in every case; only the byte after it is in question.
    queueData(t, link, 13);
    if (remaining > 0 && next[0] == 0) {
        t->receiveState = TS_AFTER_CR;
        return 1;
    }
    if (remaining > 0 && next[0] == 10 && !(t->optionFlags[OPT_ECHO] & TF_REMOTE_WANTED)) {
        // A whole CR LF is finished here and the state stays at data, so receiveAfterCr does not
        // run and forceLf adds no second LF.
        queueData(t, link, 10);
        return 1;
    }
    // Either the block ended at the CR or another byte follows. The state outlasts the call, so a
    // pair split over two blocks is still seen as one.
    t->receiveState = TS_AFTER_CR;
    return 0;
}

// The forced LF goes in before the byte at hand, directly after the CR. A NUL is only the CR's
// filler and is dropped, while an IAC must still start a command.
void receiveAfterCr(TelnetState* t, const TelnetLink* link, unsigned char c) {
    t->receiveState = TS_DATA;
    if (link && link->forceLf && link->forceLf(link->owner)) queueData(t, link, 10);
    if (c == 0) return;
    if (c == TN_IAC)
        t->receiveState = TS_IAC;
    else
        queueData(t, link, c);
}

void receiveIac(TelnetState* t, const TelnetLink* link, unsigned char c) {
    // Back to data by default, so commands without a case are skipped as two bytes.
    t->receiveState = TS_DATA;
    switch (c) {
    case TN_SB:
        t->subnegPointer = 0;
        t->receiveState = TS_SUB;
        break;
    case TN_WILL:
        t->receiveState = TS_WILL;
        break;
    case TN_WONT:
        t->receiveState = TS_WONT;
        break;
    case TN_DO:
        t->receiveState = TS_DO;
        break;
    case TN_DONT:
        t->receiveState = TS_DONT;
        break;
    case TN_IAC:
        // A doubled IAC stands for one data byte 255.
        queueData(t, link, TN_IAC);
        break;
    case TN_DM:
        // With markAhead set a later mark is still to come, so this one does not end the
        // discarding.
        if (!t->markAhead) t->synch = 0;
        break;
    default:
        break; // NOP, BRK, IP, AO, AYT, EC, EL, GA and the rest
    }
}

void receiveNegotiation(TelnetState* t, const TelnetLink* link, unsigned char c) {
    int state = t->receiveState;
    t->receiveState = TS_DATA;
    // Indexed by the receive state, so it relies on TS_WILL to TS_DONT being 2 to 5 in this order.
    static const unsigned char verbs[] = {0, 0, TN_WILL, TN_WONT, TN_DO, TN_DONT};
    TraceOption('<', verbs[state], c);
    switch (state) {
    case TS_WILL:
        // A timing mark leaves no lasting state; willRule would refuse it with DONT.
        if (c != OPT_TIMING_MARK) willRule(t, link, c);
        break;
    case TS_WONT:
        if (c != OPT_TIMING_MARK) wontRule(t, link, c);
        break;
    case TS_DO:
        doRule(t, link, c);
        // The size is queued behind the WILL that doRule may just have queued, so the host sees
        // the agreement first. Each DO NAWS gets the size again.
        if (c == OPT_NAWS) {
            for (unsigned char b : t->windowSizeMessage)
                queueReply(t, link, b);
            flushReplies(t, link);
        }
        break;
    case TS_DONT:
        dontRule(t, link, c);
        break;
    }
    TelnetStateAfterNegotiation(t, link);
}

// Inside a subnegotiation 255 255 stores a single 255, while 255 followed by another byte, except
// SE, stores both. SE ends it, and subnegEnd keeps the length for the handler.
void receiveSubIac(TelnetState* t, const TelnetLink* link, unsigned char c) {
    if (c == TN_SE) {
        t->subnegEnd = t->subnegPointer;
        t->subnegPointer = 0;
        t->receiveState = TS_DATA;
        handleSubnegotiation(t, link);
        TelnetStateAfterNegotiation(t, link);
        return;
    }
    if (c != TN_IAC) storeSub(t, TN_IAC);
    storeSub(t, c);
    t->receiveState = TS_SUB;
}

} // namespace

TelnetGlobals& TelnetGlobal() {
    return globals;
}

// Must run before a new connection's bytes are processed. The four size bytes in the window
// message are not touched, so a size set earlier survives.
void TelnetStateReset(TelnetState* t) {
    std::memset(t->optionFlags, 0, sizeof t->optionFlags);
    // Every option starts with one reply due. The host's first WILL, WONT, DO or DONT uses it up
    // and is then handled with nothing outstanding.
    std::memset(t->remoteRepliesDue, 1, sizeof t->remoteRepliesDue);
    std::memset(t->localRepliesDue, 1, sizeof t->localRepliesDue);
    t->receiveState = TS_DATA;
    t->subnegPointer = 0;
    t->subnegEnd = 0;
    t->dataCount = 0;
    t->replyCount = 0;
    t->echoSeen = 0;
    t->binaryWatchdog = 0;
    // A stale abort from the previous connection would drop the first block.
    t->abortReceive = 0;
    t->discardInput = 0;
    t->synch = 0;
    t->markAhead = 0;
    const unsigned char head[] = {TN_IAC, TN_SB, OPT_NAWS};
    std::memcpy(t->windowSizeMessage, head, 3);
    t->windowSizeMessage[7] = TN_IAC;
    t->windowSizeMessage[8] = TN_SE;
}

// To be called before the block goes to TelnetProcess, which clears markAhead at its end. synch
// starts the discarding of data; markAhead says that the mark lies beyond this block.
void TelnetStateUrgent(TelnetState* t, bool urgentBefore, bool urgentAfter) {
    // With neither, the mark was read with an earlier block: a host that
    // never sent its DM does not silence the connection.
    t->synch = urgentBefore || urgentAfter ? 1 : 0;
    t->markAhead = urgentAfter ? 1 : 0;
}

// Sizes are clamped to 16 bits and stored high byte first: 300 columns become 1 and 44. Nothing is
// sent; TelnetStateSendWindowSize does that.
void TelnetStateSetWindowSize(TelnetState* t, int columns, int rows) {
    auto clamp16 = [](int v) { return v < 0 ? 0 : v > 0xffff ? 0xffff : v; };
    columns = clamp16(columns);
    rows = clamp16(rows);
    t->windowSizeMessage[3] = (unsigned char)(columns >> 8);
    t->windowSizeMessage[4] = (unsigned char)(columns & 0xff);
    t->windowSizeMessage[5] = (unsigned char)(rows >> 8);
    t->windowSizeMessage[6] = (unsigned char)(rows & 0xff);
}

// The receive state lives in t, so a command or subnegotiation may be split anywhere between
// calls.
void TelnetProcess(TelnetState* t, const TelnetLink* link, const unsigned char* bytes, int count) {
    // A new block shows that the host is talking, so the watchdog is no longer needed.
    if (t->binaryWatchdog) {
        t->binaryWatchdog = 0;
        if (link && link->stopWatchdog) link->stopWatchdog(link->owner);
    }
    SpecialScan scan{bytes + count};
    // An abort already set on entry drops the whole block. One raised on the way stops the loop,
    // but the flushes below still run.
    for (int i = 0; i < count && !t->abortReceive; ++i) {
        unsigned char c = bytes[i];
        switch (t->receiveState) {
        case TS_DATA:
            if (c != TN_IAC && c != 13) {
                bool crSpecial = !(t->optionFlags[OPT_BINARY] & TF_REMOTE_WANTED);
                int span = int(scan.next(bytes + i, crSpecial) - (bytes + i));
                // The span holds at least c itself. i is left on the last byte taken because the
                // loop adds one: at 4 with 10 taken it becomes 13, then 14.
                i += queueSpan(t, link, bytes + i, span) - 1;
            } else if (c == TN_IAC)
                t->receiveState = TS_IAC;
            else if (c == 13 && !(t->optionFlags[OPT_BINARY] & TF_REMOTE_WANTED))
                i += receiveCr(t, link, bytes + i + 1, count - i - 1);
            else
                queueData(t, link, c);
            break;
        case TS_AFTER_CR:
            receiveAfterCr(t, link, c);
            break;
        case TS_IAC:
            receiveIac(t, link, c);
            break;
        case TS_WILL:
        case TS_WONT:
        case TS_DO:
        case TS_DONT:
            receiveNegotiation(t, link, c);
            break;
        case TS_SUB:
            if (c == TN_IAC)
                t->receiveState = TS_SUB_IAC;
            else
                storeSub(t, c);
            break;
        case TS_SUB_IAC:
            receiveSubIac(t, link, c);
            break;
        default:
            // An unknown state costs the current byte and returns to data.
            t->receiveState = TS_DATA;
            break;
        }
    }
    // The mark's place was said of this block only: in blocks read without
    // it (a script's bytes) the next DM ends the Synch.
    t->markAhead = 0;
    flushReplies(t, link);
    flushData(t, link);
    if (link && link->pumpKeyboard) link->pumpKeyboard(link->owner);
}

int TelnetStateSendChar(TelnetState* t, const TelnetLink* link, unsigned char c) {
    (void)t;
    // Typed CR keeps its own rules (the keyboard sends CR LF or CR NUL).
    static const unsigned char iacIac[2] = {TN_IAC, TN_IAC};
    if (c == TN_IAC)
        linkSend(link, iacIac, 2);
    else
        linkSend(link, &c, 1);
    return 1;
}

// out must hold twice count in the worst case. Outside binary mode the bytes 65, 13, 255 become
// 65, 13, 0, 255, 255; in binary mode the CR gets no NUL.
int TelnetStateFrameData(const TelnetState* t, const unsigned char* bytes, int count,
                         unsigned char* out) {
    // Our own side's flag matters here, since this is data we send.
    bool binary = t->optionFlags[OPT_BINARY] & TF_LOCAL_ON;
    int n = 0;
    for (int i = 0; i < count; ++i) {
        out[n++] = bytes[i];
        if (bytes[i] == TN_IAC)
            out[n++] = TN_IAC;
        else if (bytes[i] == 13 && !binary)
            out[n++] = 0;
    }
    return n;
}

// Returns 0 without sending until the host has asked for the window size; otherwise it gives the
// link's result.
int TelnetStateSendWindowSize(TelnetState* t, const TelnetLink* link) {
    if (!(t->optionFlags[OPT_NAWS] & TF_LOCAL_WANTED)) return 0;
    return linkSend(link, t->windowSizeMessage, sizeof t->windowSizeMessage);
}

int TelnetStateSendBreak(const TelnetLink* link) {
    static const unsigned char brk[2] = {TN_IAC, TN_BRK};
    return linkSend(link, brk, 2);
}

void TelnetStateAbortOutput(TelnetState* t, const TelnetLink* link) {
    static const unsigned char abort[6] = {TN_IAC, TN_IP, TN_IAC, TN_ABORT, TN_IAC, TN_AO};
    // Set before sending as well, so a receive run that starts during the send already stops.
    t->abortReceive = 1;
    t->discardInput = 1;
    linkSend(link, abort, 6);
    // The send pumps messages; a receive run in between may have cleared them.
    t->abortReceive = 1;
    t->discardInput = 1;
}

// Sends at once, past the reply buffer. Setting the wanted flag makes binary count as in effect,
// and CR as plain data, before the host has answered.
void TelnetStateRequestBinary(TelnetState* t, const TelnetLink* link) {
    static const unsigned char doBinary[3] = {TN_IAC, TN_DO, OPT_BINARY};
    static const unsigned char willBinary[3] = {TN_IAC, TN_WILL, OPT_BINARY};
    t->optionFlags[OPT_BINARY] |= TF_REMOTE_WANTED;
    linkSend(link, doBinary, 3);
    linkSend(link, willBinary, 3);
}

// A request alone is enough; the host need not have agreed yet.
bool TelnetStateBinaryInEffect(const TelnetState* t) {
    return t->optionFlags[OPT_BINARY] & (TF_REMOTE_ON | TF_REMOTE_WANTED);
}

void TelnetStateAfterNegotiation(TelnetState* t, const TelnetLink* link) {
    // UTF-8 text is eight-bit data both ways. Asked only once the host
    // negotiates, so nothing reaches a SOCKS or firewall dialogue.
    if (t->offerBinary == 1) {
        // Set to 2 before the requests, so the offer is made once and not at every negotiation.
        t->offerBinary = 2;
        requestDo(t, link, OPT_BINARY);
        requestWill(t, link, OPT_BINARY);
    }
    // Worked out afresh after each negotiation, so a WONT turns it off again. A waiting transfer
    // is told through binaryReady.
    globals.binaryOn = TelnetStateBinaryInEffect(t);
    if (globals.binaryOn && globals.transferWaitsForBinary && link && link->binaryReady)
        link->binaryReady(link->owner);
}

// Sends an ESC only if the host has not yet been given the terminal type since
// TelnetBuildTerminalType last ran.
void TelnetStateWatchdogTick(const TelnetLink* link) {
    static const unsigned char esc = 27;
    if (!globals.terminalTypeSent) linkSend(link, &esc, 1);
}

const char* TelnetDefaultTerminalType(int emulation) {
    switch (emulation) {
    case 3:
        return "ansi";
    case 5:
        return "ba80-08";
    case 10:
        return "vt52";
    case 12:
        return "vt102";
    case 13:
        return "vt220";
    case 14:
        return "vt320";
    case 16:
        return "ibm3101";
    default:
        return "vt100"; // 1, 2, 4, 11, 15
    }
}

// A non-empty termId wins over the emulation's default name. The name is cut at kTermTypeMax and
// framed by 4 bytes before and 2 after, so "vt100" gives a reply of 11 bytes.
void TelnetBuildTerminalType(const char* termId, int emulation) {
    const char* name = termId && termId[0] ? termId : TelnetDefaultTerminalType(emulation);
    int length = int(strnlen(name, kTermTypeMax));
    unsigned char* out = globals.terminalTypeReply;
    int n = 0;
    out[n++] = TN_IAC;
    out[n++] = TN_SB;
    out[n++] = OPT_TERMINAL_TYPE;
    out[n++] = 0; // IS
    std::memcpy(out + n, name, size_t(length));
    n += length;
    out[n++] = TN_IAC;
    out[n++] = TN_SE;
    globals.terminalTypeLength = n;
    // A rebuilt reply counts as not yet sent, which lets the watchdog's ESC go out again.
    globals.terminalTypeSent = 0;
}
