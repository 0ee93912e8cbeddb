// The phrase-file parser over any bytes. The first byte is the length of
// the user name (up to 31) that follows; the rest is the file. A phrase that
// is found is never longer than 255 characters, starts with no blank and
// holds no LF, CR or byte with its high bit set; a failed search leaves a
// terminated buffer.
#include "app/net/phrase_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    std::size_t userLength = data[0] & 31;
    if (size < 1 + userLength) return 0;
    std::string user(reinterpret_cast<const char*>(data + 1), userLength);
    user = user.c_str(); // a user name ends at its NUL
    const std::uint8_t* file = data + 1 + userLength;
    std::size_t fileSize = size - 1 - userLength, at = 0;
    char phrase[kPhraseLength + 1];
    std::memset(phrase, 'x', sizeof phrase);
    bool found = PhraseFileScan([&]() { return at < fileSize ? int(file[at++]) : -1; },
                                user.c_str(), phrase);
    if (!std::memchr(phrase, 0, sizeof phrase)) std::abort();
    if (!found) return 0;
    std::size_t n = std::strlen(phrase);
    // A NUL byte in the file ends the phrase as a text, so it may be empty.
    if (n > std::size_t(kPhraseLength) || user.empty()) std::abort();
    if (phrase[0] == ' ' || phrase[0] == '\t' || phrase[0] == '\v' || phrase[0] == '\f')
        std::abort();
    for (std::size_t i = 0; i < n; ++i)
        if (phrase[i] == '\n' || phrase[i] == '\r' || (phrase[i] & 0x80)) std::abort();
    return 0;
}
