// The serial library's transfer calls until its Zmodem and Kermit land: no
// channel opens and every transfer reports "not done". A file of its own so
// a test that brings its own library links without this one.
#include "app/standins/standins.h"
#include "libs/zel500/xfer.h"

SerialPort* XferOpen(HWND, int, int, XferIoFunction) {
    NoteStandinCall("XferOpen");
    return nullptr;
}
void _XferClose(SerialPort*) {
    NoteStandinCall("_XferClose");
}
void SetXferFileOpenFunctionPtr(XferFileOpenFunction) {
    NoteStandinCall("SetXferFileOpenFunctionPtr");
}
FILE* _DefaultXferFileOpenFunction(XferState*, char*, int) {
    NoteStandinCall("_DefaultXferFileOpenFunction");
    return nullptr;
}
int ZmodemSendWithOptions(SerialPort*, const char*, XferMessageFunction, XferProgressFunction,
                          const ZmodemSendCodes&, int) {
    NoteStandinCall("ZmodemSendWithOptions");
    return XFER_LINE_FAILED;
}
int ZmodemReceiveWithOptions(SerialPort*, XferMessageFunction, XferProgressFunction,
                             const ZmodemReceiveCodes&, int) {
    NoteStandinCall("ZmodemReceiveWithOptions");
    return XFER_LINE_FAILED;
}
int KermitSendWithOptions(SerialPort*, const char*, XferMessageFunction, XferProgressFunction, int,
                          int) {
    NoteStandinCall("KermitSendWithOptions");
    return XFER_LINE_FAILED;
}
int KermitReceiveWithOptions(SerialPort*, XferMessageFunction, XferProgressFunction, int, int) {
    NoteStandinCall("KermitReceiveWithOptions");
    return XFER_LINE_FAILED;
}
