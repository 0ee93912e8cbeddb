// The byte streams of the encrypted login: one per direction of the
// connection and one for the phrase file, over the DES library's stream
// function with its 8-byte feedback register.
#pragma once
#include "libs/deslog/deslog.h"

struct CipherStream {
    unsigned char feedback[8]; // all zero at creation
    DesSchedule schedule;      // null: the stream copies
    int position;              // within the register, 8 at creation
    int direction;             // 0 encipher, 1 decipher
};

// The key schedule for a text: key from the text, schedule with flag, the
// key bytes wiped. Null without the library.
DesSchedule DesScheduleForText(const char* text, int flag);
void DesScheduleFree(DesSchedule schedule);
// A new stream on schedule (not owned by the stream); null when out of memory.
CipherStream* CipherStreamNew(DesSchedule schedule, int direction);
// Passes length bytes through the stream, in to out (may be the same); a
// null stream copies. The register carries over to the next call.
void CipherStreamApply(CipherStream* stream, unsigned char* out, const unsigned char* in,
                       int length);
// Wipes and frees the stream, and its schedule when ownSchedule is set.
void CipherStreamRelease(CipherStream* stream, bool ownSchedule);
// Overwrites a secret so that the compiler cannot drop the writes.
void WipeSecret(void* bytes, unsigned long size);
