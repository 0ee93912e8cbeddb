// One-time passwords of RFC 2289: the seed and secret hashed, folded to 64
// bits and hashed again sequence times with MD4, MD5 or SHA-1, shown as
// six dictionary words or as hexadecimal.
#pragma once
#include <array>
#include <cstdint>
#include <string>

enum class OtpHash { Md4, Md5, Sha1 };

struct OtpChallenge {
    OtpHash hash = OtpHash::Md4;
    int sequence = 0;
    std::string seed;
};

using OtpValue = std::array<std::uint8_t, 8>;

// Sequence numbers above this are refused: each step is one hash, and the
// number comes from the host.
constexpr int kOtpMaxSequence = 9999;
constexpr std::size_t kOtpMaxSeed = 16;

// "otp-md5 499 ke1234 ext", "s/key 99 ke1234" or "99 ke1234" (S/Key's
// MD4). The seed is 1 to 16 letters and digits; words after it are ignored.
// False for anything else.
bool OtpParseChallenge(const std::string& text, OtpChallenge* out);

// The value for the challenge and secret; false when the hash is not
// available from the crypto library.
bool OtpCompute(const OtpChallenge& challenge, const std::string& secret, OtpValue* out);

// "D185 4218 EBBB 0B51"
std::string OtpHex(const OtpValue& value);
// "ROME MUG FRED SCAN LIVE LACE": 11 bits a word, the last two bits a
// checksum of the value's bit pairs.
std::string OtpSixWords(const OtpValue& value);

// The 2048 words of the standard dictionary, in order.
const char* OtpWord(int index);
