/*
 * Computes one-time password responses and writes them as text. OtpParseChallenge yields the hash,
 * count and seed; OtpCompute hashes seed and secret together, folds the digest to eight bytes and
 * feeds those bytes back through the same hash and fold for each count. OtpHex and OtpSixWords
 * only render the final eight bytes.
 */
#include "otp.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

const EVP_MD* digestOf(OtpHash hash) {
    switch (hash) {
    case OtpHash::Md4: {
        // MD4 lives in the legacy provider of OpenSSL 3.
        static EVP_MD* md4 = [] {
            // This runs once per process, and a null result is kept too, which OtpCompute reports
            // as false. The first fetch succeeds if a provider with MD4 is already active.
            EVP_MD* md = EVP_MD_fetch(nullptr, "MD4", nullptr);
            if (!md && OSSL_PROVIDER_load(nullptr, "legacy")) {
                // Loading a provider explicitly stops OpenSSL from loading the default one on its
                // own, so MD5 and SHA-1 would be lost without this.
                OSSL_PROVIDER_load(nullptr, "default");
                md = EVP_MD_fetch(nullptr, "MD4", nullptr);
            }
            return md;
        }();
        return md4;
    }
    case OtpHash::Md5:
        return EVP_md5();
    case OtpHash::Sha1:
        return EVP_sha1();
    }
    return nullptr;
}

// The digest folded to 64 bits. SHA-1's five words are folded as words
// and each written low byte first, as the standard's own code does.
bool hashFold(const EVP_MD* md, OtpHash hash, const unsigned char* data, size_t size,
              OtpValue* out) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest, &length, md, nullptr) != 1) return false;
    if (hash == OtpHash::Sha1) {
        std::uint32_t w[5];
        for (int i = 0; i < 5; ++i)
            w[i] = std::uint32_t(digest[4 * i]) << 24 | std::uint32_t(digest[4 * i + 1]) << 16 |
                   std::uint32_t(digest[4 * i + 2]) << 8 | digest[4 * i + 3];
        std::uint32_t f[2] = {w[0] ^ w[2] ^ w[4], w[1] ^ w[3]};
        // Low byte first: if f[0] is 0x01020304, the first four output bytes are 04 03 02 01.
        for (int i = 0; i < 8; ++i)
            (*out)[i] = std::uint8_t(f[i / 4] >> (8 * (i % 4)));
    } else {
        // MD4 and MD5 give 16 bytes, so the two halves are XORed: byte 0 with byte 8, up to byte 7
        // with byte 15.
        for (int i = 0; i < 8; ++i)
            (*out)[i] = digest[i] ^ digest[i + 8];
    }
    OPENSSL_cleanse(digest, sizeof digest);
    return true;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool seedValid(const std::string& seed) {
    if (seed.empty() || seed.size() > kOtpMaxSeed) return false;
    for (char c : seed)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool sequenceValid(const std::string& text, int* out) {
    // Four digits at most, so n cannot overflow. "0499" is accepted as 499.
    if (text.empty() || text.size() > 4) return false;
    int n = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        n = n * 10 + (c - '0');
    }
    *out = n;
    return n <= kOtpMaxSequence;
}

// Reads count bits as a number, bit 0 being the top bit of data[0]. bits(data, 11, 11) joins the
// low five bits of data[1] to the top six of data[2]. The caller keeps start + count inside the
// buffer.
unsigned bits(const unsigned char* data, int start, int count) {
    unsigned v = 0;
    for (int i = 0; i < count; ++i) {
        int bit = start + i;
        v = v << 1 | ((data[bit / 8] >> (7 - bit % 8)) & 1u);
    }
    return v;
}

} // namespace

bool OtpParseChallenge(const std::string& text, OtpChallenge* out) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w && words.size() < 4;)
        words.push_back(w);
    // Index of the sequence number: 1 after a known hash name, otherwise 0 with MD4 as the
    // default. An unknown name therefore stays at index 0 and is refused as a number.
    size_t at = 0;
    OtpChallenge c;
    if (!words.empty()) {
        std::string first = lower(words[0]);
        if (first == "otp-md4" || first == "s/key") {
            c.hash = OtpHash::Md4;
            at = 1;
        } else if (first == "otp-md5") {
            c.hash = OtpHash::Md5;
            at = 1;
        } else if (first == "otp-sha1") {
            c.hash = OtpHash::Sha1;
            at = 1;
        }
    }
    if (words.size() < at + 2) return false;
    if (!sequenceValid(words[at], &c.sequence) || !seedValid(words[at + 1])) return false;
    c.seed = words[at + 1];
    *out = c;
    return true;
}

bool OtpCompute(const OtpChallenge& challenge, const std::string& secret, OtpValue* out) {
    const EVP_MD* md = digestOf(challenge.hash);
    if (!md) return false;
    // Only the seed is lowered; the secret's case counts. This buffer holds the secret in clear,
    // hence the wipe right after its one use.
    std::string input = lower(challenge.seed) + secret;
    bool ok = hashFold(md, challenge.hash, reinterpret_cast<const unsigned char*>(input.data()),
                       input.size(), out);
    OPENSSL_cleanse(input.data(), input.size());
    // The first hash is not counted: sequence 0 returns it unchanged, and 499 means 500 hashes in
    // all.
    for (int i = 0; ok && i < challenge.sequence; ++i) {
        OtpValue next;
        ok = hashFold(md, challenge.hash, out->data(), out->size(), &next);
        *out = next;
    }
    return ok;
}

std::string OtpHex(const OtpValue& value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02X%02X %02X%02X %02X%02X %02X%02X", value[0], value[1],
                  value[2], value[3], value[4], value[5], value[6], value[7]);
    return text;
}

std::string OtpSixWords(const OtpValue& value) {
    unsigned char data[9];
    unsigned sum = 0;
    for (int i = 0; i < 8; ++i)
        data[i] = value[i];
    data[8] = 0;
    for (int i = 0; i < 64; i += 2)
        sum += bits(data, i, 2);
    // Six words of 11 bits need 66 bits, so the sum's low two bits go to the top of a ninth byte.
    // For seven zero bytes and a final 01 the sum is 1, data[8] is 0x40 and the last word's index
    // is 5.
    data[8] = static_cast<unsigned char>((sum & 3) << 6);
    std::string out;
    for (int w = 0; w < 6; ++w) {
        if (w) out += ' ';
        // Eleven bits give 0 to 2047, which matches the dictionary's 2048 entries.
        out += OtpWord(int(bits(data, w * 11, 11)));
    }
    return out;
}
