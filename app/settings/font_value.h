// The FONT value of the settings file: the thirteen numbers of a font
// description and the face name, "h,w,esc,orient,weight,...,pitch[face]".
#pragma once
#include <cstddef>
#include <cstring>
#include <limits>

constexpr int kFontNumbers = 13;
constexpr int kFaceSize = 32;

// The numbers in declaration order: height, width, escapement, orientation,
// weight, italic, underline, strike-out, character set, output precision,
// clip precision, quality, pitch and family.
struct FontValue {
    int numbers[kFontNumbers];
    char face[kFaceSize];
};

// Accepts the text only when all thirteen numbers are there; the face is the
// text after '[' up to the first ',' or ']' (cut to 31 characters).
bool ParseFontValue(const char* text, FontValue* out);
// Writes the value with orientation 0, as the file keeps it. Returns the
// length written (cut to size - 1).
int FormatFontValue(const FontValue& font, char* out, std::size_t size);
// The built-in screen font: height 12, character set 1, pitch and family 1,
// face "zel_oem"; everything else 0.
FontValue BuiltInFontValue();

namespace font_detail {
template <class T> T saturate(int v) {
    if constexpr (sizeof(T) < sizeof(int) || !std::numeric_limits<T>::is_signed) {
        if (v < int(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
        if (v > int(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    }
    return T(v);
}
} // namespace font_detail

// Copies the value into a font description record (any of the records with
// the lf* members); numbers too large for a member saturate.
template <class LogFontT> void FontValueToLogFont(const FontValue& v, LogFontT* lf) {
    using font_detail::saturate;
    const int* n = v.numbers;
    lf->lfHeight = saturate<decltype(lf->lfHeight)>(n[0]);
    lf->lfWidth = saturate<decltype(lf->lfWidth)>(n[1]);
    lf->lfEscapement = saturate<decltype(lf->lfEscapement)>(n[2]);
    lf->lfOrientation = saturate<decltype(lf->lfOrientation)>(n[3]);
    lf->lfWeight = saturate<decltype(lf->lfWeight)>(n[4]);
    lf->lfItalic = saturate<decltype(lf->lfItalic)>(n[5]);
    lf->lfUnderline = saturate<decltype(lf->lfUnderline)>(n[6]);
    lf->lfStrikeOut = saturate<decltype(lf->lfStrikeOut)>(n[7]);
    lf->lfCharSet = saturate<decltype(lf->lfCharSet)>(n[8]);
    lf->lfOutPrecision = saturate<decltype(lf->lfOutPrecision)>(n[9]);
    lf->lfClipPrecision = saturate<decltype(lf->lfClipPrecision)>(n[10]);
    lf->lfQuality = saturate<decltype(lf->lfQuality)>(n[11]);
    lf->lfPitchAndFamily = saturate<decltype(lf->lfPitchAndFamily)>(n[12]);
    static_assert(sizeof(lf->lfFaceName) >= 2);
    std::size_t cap = sizeof(lf->lfFaceName) - 1;
    std::size_t len = strnlen(v.face, kFaceSize - 1);
    if (len > cap) len = cap;
    std::memcpy(lf->lfFaceName, v.face, len);
    lf->lfFaceName[len] = '\0';
}

template <class LogFontT> FontValue LogFontToFontValue(const LogFontT& lf) {
    FontValue v{};
    int* n = v.numbers;
    n[0] = int(lf.lfHeight);
    n[1] = int(lf.lfWidth);
    n[2] = int(lf.lfEscapement);
    n[3] = int(lf.lfOrientation);
    n[4] = int(lf.lfWeight);
    n[5] = int(lf.lfItalic);
    n[6] = int(lf.lfUnderline);
    n[7] = int(lf.lfStrikeOut);
    n[8] = int(lf.lfCharSet);
    n[9] = int(lf.lfOutPrecision);
    n[10] = int(lf.lfClipPrecision);
    n[11] = int(lf.lfQuality);
    n[12] = int(lf.lfPitchAndFamily);
    std::size_t len = strnlen(lf.lfFaceName, sizeof(lf.lfFaceName));
    if (len > kFaceSize - 1) len = kFaceSize - 1;
    std::memcpy(v.face, lf.lfFaceName, len);
    v.face[len] = '\0';
    return v;
}
