#include "video/vt220.h"

#include "video/engine.h"

// Placeholders until the VT220/VT320 command set lands: each consumes its
// bytes and leaves the terminal unchanged, so streams meant for those
// commands cannot derail the parser.

void Vt220Answerback(TerminalContext*) {}
void Vt220Identify(TerminalContext*) {}
void Vt220SingleShift(TerminalContext*, unsigned char) {}
void Vt220LockingShift(TerminalContext*, unsigned char) {}
void Vt220Protection(TerminalContext*, unsigned char) {}
void Vt220UpperHalf(TerminalContext*) {}
void Vt220LockG1UpperHalf(TerminalContext*) {}

void Vt220DesignateG0(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}
void Vt220DesignateG1(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}
void Vt220SpaceFinal(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}
void Vt220QuoteFinal(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}
void Vt220LocatorFinal(TerminalContext* ctx, unsigned char) {
    ctx->emulator->parserState = PS_GROUND;
}

void Vt220DeviceAttributes(TerminalContext*) {}
void Vt220DeviceStatus(TerminalContext*) {}
void Vt220TerminalParameters(TerminalContext*) {}
void Vt220MediaCopy(TerminalContext*) {}
void Vt220LoadLeds(TerminalContext*) {}

int Vt220PrinterFilter(TerminalContext*, const unsigned char*, int) {
    return 0;
}
