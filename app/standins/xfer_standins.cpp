// The serial library's Kermit calls until they land: every Kermit transfer
// reports "not done". A file of its own so a test that brings its own
// library links without this one.
#include "app/standins/standins.h"
#include "libs/zel500/xfer.h"

int KermitSendWithOptions(SerialPort*, const char*, XferMessageFunction, XferProgressFunction, int,
                          int) {
    NoteStandinCall("KermitSendWithOptions");
    return XFER_LINE_FAILED;
}
int KermitReceiveWithOptions(SerialPort*, XferMessageFunction, XferProgressFunction, int, int) {
    NoteStandinCall("KermitReceiveWithOptions");
    return XFER_LINE_FAILED;
}
