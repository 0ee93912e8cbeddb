// What the Kermit sender and receiver share: the session record, the line,
// packets out and in, and the callbacks.
#pragma once
#include "libs/zel500/kermit_packet.h"
#include "libs/zel500/xfer.h"
#include "libs/zel500/xfer_line.h"

#include <string>

struct KermitSession {
    XferLine* line = nullptr;
    XferMessageFunction message = nullptr;
    XferProgressFunction progress = nullptr;
    bool text = false;
    KermitLink link;
    KermitReader reader;
    XferState state{};
    int seq = 0;
    std::string lastSent; // the packet a retry sends again
    bool sentError = false;
};

constexpr int KERMIT_MAX_RETRIES = 10;

// readPacket's answers besides a line failure (negative).
enum : int { KERMIT_TIMED_OUT = 0, KERMIT_GOT = 1, KERMIT_DAMAGED = 2 };

void KermitSay(KermitSession& s, const std::string& text);
// The progress function's verdict: 0 to go on, XFER_ABORTED to stop.
int KermitReportProgress(KermitSession& s);
// Padding, then the packet.
void KermitSendRaw(KermitSession& s, const std::string& packet);
// Builds and sends a packet (chkt 0: the agreed check), kept for resending.
void KermitSendPacket(KermitSession& s, int seq, char type, const std::string& data, int chkt = 0);
// An E packet with the reason; returns result.
int KermitSendError(KermitSession& s, const char* why, int result);
// The far end's E packet: reported, and the result for it.
int KermitFarEndStopped(KermitSession& s, const KermitPacket& p);
// Waits until deadline (ElapsedTime) for a packet.
int KermitReadPacket(KermitSession& s, long deadline, KermitPacket* out);
// A port failure as a transfer result.
int KermitLineResult(int portResult);

// The receiving side of a batch, from the S packet to the B; mine is what
// this end offers.
int KermitReceiveFiles(KermitSession& s, KermitParams mine);
