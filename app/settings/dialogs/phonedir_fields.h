// The read-only serial fields of the phone directory: baud, parity letter,
// data bits and stop bits as shown, and back into the terminal context.
#pragma once

struct TerminalContext;

struct ModemFieldTexts {
    char baud[12];
    char parity[2];   // N O E M S
    char dataBits[2]; // 5 to 8
    char stopBits[4]; // 1.0 1.5 2.0
};

void ModemFieldsFromValues(int baud, int parity, int byteSize, int stopBits, ModemFieldTexts* out);
// Unknown texts leave the context's value as it was.
void ModemFieldsToContext(TerminalContext* ctx, const char* baud, const char* parity,
                          const char* dataBits, const char* stopBits);
