// The DES functions over OpenSSL libcrypto.
#include "libs/deslog/deslog.h"

#include <openssl/crypto.h>
#include <openssl/des.h>

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

struct Schedule {
    DES_key_schedule keys;
    int decipherBlocks; // the flag of DesMakeSchedule
};

constexpr int kBlock = 8;

} // namespace

extern "C" {

void DesBlock(unsigned char* out, const unsigned char* in, DesSchedule schedule) {
    auto* s = static_cast<Schedule*>(schedule);
    if (!out || !in) return;
    if (!s) {
        std::memmove(out, in, kBlock);
        return;
    }
    DES_cblock input;
    DES_cblock output;
    std::memcpy(input, in, kBlock);
    DES_ecb_encrypt(&input, &output, &s->keys, s->decipherBlocks ? DES_DECRYPT : DES_ENCRYPT);
    std::memcpy(out, output, kBlock);
    OPENSSL_cleanse(input, sizeof input);
    OPENSSL_cleanse(output, sizeof output);
}

void DesStringToKey(unsigned char* key, const char* text, int maxLength) {
    if (!key) return;
    if (maxLength < 0) maxLength = 0;
    // The text is cut where the caller says, so an unterminated buffer is
    // never read past that length.
    size_t length = text ? strnlen(text, size_t(maxLength)) : 0;
    char* copy = static_cast<char*>(std::calloc(length + 1, 1));
    if (!copy) {
        std::memset(key, 0, kBlock);
        return;
    }
    if (length) std::memcpy(copy, text, length);
    DES_cblock k;
    DES_string_to_key(copy, &k);
    std::memcpy(key, k, kBlock);
    OPENSSL_cleanse(k, sizeof k);
    OPENSSL_cleanse(copy, length);
    std::free(copy);
}

DesSchedule DesMakeSchedule(int reserved, const unsigned char* key, int keyLength, int flag) {
    if (reserved != 0 || !key || keyLength != kBlock) return nullptr;
    auto* s = new (std::nothrow) Schedule{};
    if (!s) return nullptr;
    DES_cblock k;
    std::memcpy(k, key, kBlock);
    DES_set_key_unchecked(&k, &s->keys);
    OPENSSL_cleanse(k, sizeof k);
    s->decipherBlocks = flag != 0;
    return s;
}

void DesFreeSchedule(DesSchedule schedule) {
    auto* s = static_cast<Schedule*>(schedule);
    if (!s) return;
    OPENSSL_cleanse(s, sizeof *s);
    delete s;
}

int DesStream(unsigned char* out, const unsigned char* in, int length, unsigned char* feedback,
              int position, DesSchedule schedule, int direction) {
    auto* s = static_cast<Schedule*>(schedule);
    if (!out || !in || length <= 0) return position;
    if (!s || !feedback) {
        std::memmove(out, in, size_t(length));
        return position;
    }
    // OpenSSL counts the used part of the register from 0, where 0 means a
    // fresh block is due; our callers count a new stream as 8.
    int num = position >= 1 && position <= 7 ? position : 0;
    DES_cblock ivec;
    std::memcpy(ivec, feedback, kBlock);
    DES_cfb64_encrypt(in, out, long(length), &s->keys, &ivec, &num,
                      direction == 0 ? DES_ENCRYPT : DES_DECRYPT);
    std::memcpy(feedback, ivec, kBlock);
    OPENSSL_cleanse(ivec, sizeof ivec);
    return num == 0 ? kBlock : num;
}

} // extern "C"
