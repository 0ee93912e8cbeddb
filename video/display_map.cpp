#include "video/render.h"

namespace {

// PC box-drawing codes with bit 7 stripped, as the host sends them, to the
// DEC letters of the line-drawing face.
unsigned char PcToDec(unsigned char ch) {
    switch (ch) {
    case 'D':
    case 'M':
        return 'q';
    case 'Z':
    case 'I':
        return 'l';
    case '?':
    case ';':
        return 'k';
    case 'Y':
    case '<':
        return 'j';
    case '3':
    case ':':
        return 'x';
    case 'Q':
        return 'w';
    case 'H':
    case '@':
        return 'm';
    case 'O':
        return 'v';
    case 'G':
        return 't';
    case '6':
        return 'u';
    default:
        return ch;
    }
}

// The line-drawing face's extra shapes (UTF-8 hosts) in a code page 437
// face: heavy lines as light ones; what it lacks as the nearest ASCII.
unsigned char ExtraShapeToPc(unsigned char ch) {
    static constexpr unsigned char kPc[32] = {
        0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9, 0xCD, 0xBA, 0xC9, 0xBB, 0xC8,
        0xBC, 0xCC, 0xB9, 0xCB, 0xCA, 0xCE, 0xDB, 0xDF, 0xDC, 0xDD, 0xDE,
        0xB0, 0xB2, '<',  '^',  '>',  'v',  '?',  '/',  '\\', 'X',
    };
    return ch >= 0x80 && ch < 0xA0 ? kPc[ch - 0x80] : ch;
}

// DEC letters to the PC box-drawing codes of code page 437 faces.
unsigned char DecToPc(unsigned char ch) {
    switch (ch) {
    case 'j':
        return 0xD9;
    case 'k':
        return 0xBF;
    case 'l':
        return 0xDA;
    case 'm':
        return 0xC0;
    case 'n':
        return 0xC5;
    case 't':
        return 0xC3;
    case 'u':
        return 0xB4;
    case 'v':
        return 0xC1;
    case 'w':
        return 0xC2;
    case 'x':
        return 0xB3;
    case 'y':
        return 0xF3;
    case 'z':
        return 0xF2;
    case 'o':
    case 'p':
    case 'q':
    case 'r':
    case 's':
        return 0xC4;
    default:
        return ExtraShapeToPc(ch);
    }
}

} // namespace

unsigned char DisplayChar(const EmulatorState* es, unsigned char ch, CellAttr a) {
    if (es->g0Uk || es->g1Uk) {
        if (ch == '#') return es->poundLatin1 == 1 ? 0xA3 : 0x9C;
        return ch;
    }
    unsigned char m = (es->mapAllowed && es->mapLoaded) ? es->videoMap[ch] : ch;
    if (a & ATTR_GRAPHICS) {
        if (a & ATTR_PCGRAPH) return PcToDec(ch);
        if (es->lineDrawMode == 1) return DecToPc(ch);
    }
    return m;
}
