// Drawing types the terminal records need from the platform layer. The
// device-context header supplies them once it exists; until then these
// stand-ins keep the records compilable with the same names and widths.
#pragma once
#include "platform/types.h"

#if __has_include("platform/dc.h")
#include "platform/dc.h"
#else
#include <cstdint>

struct FontRec;
struct BrushRec;
using HFONT = FontRec*;
using HBRUSH = BrushRec*;

// The thirteen numbers and the face, in the order the settings file stores them.
struct LOGFONT {
    std::int32_t lfHeight;
    std::int32_t lfWidth;
    std::int32_t lfEscapement;
    std::int32_t lfOrientation;
    std::int32_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
#endif
