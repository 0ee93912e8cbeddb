// Zmodem send and receive.
#include "libs/zel500/xfer.h"

int ZmodemSendWithOptions(SerialPort*, const char*, XferMessageFunction, XferProgressFunction,
                          const ZmodemSendCodes&, int) {
    return XFER_PROTOCOL_ERROR;
}

int ZmodemReceiveWithOptions(SerialPort*, XferMessageFunction, XferProgressFunction,
                             const ZmodemReceiveCodes&, int) {
    return XFER_PROTOCOL_ERROR;
}
