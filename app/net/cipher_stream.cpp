/*
 * Carries the state of the DES library's stream function from one call to the next. A schedule
 * made from a text goes into CipherStreamNew, CipherStreamApply passes the bytes through, and
 * CipherStreamRelease ends the stream. The library is looked up again at each use, so it must
 * still be loaded when a schedule is to be freed.
 */
#include "app/net/cipher_stream.h"

#include "app/net/des_library.h"

#include <cstring>
#include <new>
#include <string.h>

namespace {

// The number of text characters that make the key.
constexpr int kKeyTextLength = 32;

} // namespace

void WipeSecret(void* bytes, unsigned long size) {
    if (bytes && size) explicit_bzero(bytes, size);
}

DesSchedule DesScheduleForText(const char* text, int flag) {
    const DesFunctions* des = DesLibrary();
    if (!des) return nullptr;
    unsigned char key[8];
    des->stringToKey(key, text ? text : "", kKeyTextLength);
    DesSchedule schedule = des->makeSchedule(0, key, 8, flag);
    WipeSecret(key, sizeof key);
    return schedule;
}

void DesScheduleFree(DesSchedule schedule) {
    const DesFunctions* des = DesLibrary();
    if (schedule && des) des->freeSchedule(schedule);
}

CipherStream* CipherStreamNew(DesSchedule schedule, int direction) {
    auto* stream = new (std::nothrow) CipherStream{};
    if (!stream) return nullptr;
    stream->schedule = schedule;
    // One past the register's last index, 7.
    stream->position = 8;
    stream->direction = direction;
    return stream;
}

void CipherStreamApply(CipherStream* stream, unsigned char* out, const unsigned char* in,
                       int length) {
    if (length <= 0) return;
    const DesFunctions* des = DesLibrary();
    if (!stream || !stream->schedule || !des) {
        // memmove, because the two buffers may overlap.
        if (out != in) std::memmove(out, in, size_t(length));
        return;
    }
    // The returned position is kept so the next call continues within the register.
    stream->position = des->stream(out, in, length, stream->feedback, stream->position,
                                   stream->schedule, stream->direction);
}

void CipherStreamRelease(CipherStream* stream, bool ownSchedule) {
    if (!stream) return;
    // Comes before the wipe, which clears the schedule pointer too.
    if (ownSchedule) DesScheduleFree(stream->schedule);
    WipeSecret(stream, sizeof *stream);
    delete stream;
}
