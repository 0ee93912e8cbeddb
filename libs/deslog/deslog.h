// The DES functions of the encrypted login, a shared library that the
// program loads by name at start-up (kDesLibraryName) and whose functions it
// finds by symbol. The deslogin server on the other end computes the same.
//
// A schedule is a key schedule for one 8-byte key. The flag given to
// DesMakeSchedule selects what DesBlock does with it: 0 enciphers the block
// (DES in ECB mode), any other value deciphers it. DesStream always uses the
// key's enciphering schedule, as 64-bit CFB needs, whatever the flag.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The file the program loads.
#define DES_LIBRARY_NAME "libdeslog.so"

typedef void* DesSchedule;

// One 8-byte block, in to out, as the schedule's flag selects.
void DesBlock(unsigned char* out, const unsigned char* in, DesSchedule schedule);
// A key (odd parity) from at most maxLength characters of a NUL-terminated
// text: the classic DES string-to-key fold.
void DesStringToKey(unsigned char* key, const char* text, int maxLength);
// reserved is 0 and keyLength 8; null for anything else or when out of memory.
DesSchedule DesMakeSchedule(int reserved, const unsigned char* key, int keyLength, int flag);
// Wipes and releases the schedule; null is ignored.
void DesFreeSchedule(DesSchedule schedule);
// 64-bit CFB over length bytes: direction 0 enciphers, 1 deciphers. feedback
// is the 8-byte register, position how much of it the last call used (1..8;
// 8, as for a new stream, means a fresh register block is due). Returns the
// new position; out may be in. A null schedule copies the bytes.
int DesStream(unsigned char* out, const unsigned char* in, int length, unsigned char* feedback,
              int position, DesSchedule schedule, int direction);

#ifdef __cplusplus
}
#endif
