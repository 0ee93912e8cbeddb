// The key-string notation: up to six variants separated by "|", chosen by
// the modifier state, with "^c" standing for the control character c - 64.
// Used by the key table, key sets, SmartButtons and scripts.
#pragma once

// How a text is converted and sent (SendKeyText).
enum KeySendKind : int {
    KEY_SEND_PLAIN = 0,                   // "^c" pairs converted, sent as written
    KEY_SEND_ESCAPE_PREFIXED = 1,         // ESC, then the text after "^["
    KEY_SEND_CONTROL_NOTATION = 2,        // "^?" is DEL, backslash escapes honoured
    KEY_SEND_ECHOED_CONTROL_NOTATION = 3, // as 2, echoed locally (button texts)
};

constexpr int kKeyVariantSize = 81; // 80 characters and the NUL

// Variant index for a modifier state: Shift and Ctrl 4, Shift 1, Ctrl 2,
// NumLock 3, Alt 5, none 0 (first rule that applies).
int ChooseKeyVariant(int ctrl, int shift, int numLock, int alt);

// Splits text into its six variants (missing ones empty, each cut to 80
// characters, anything after a sixth "|" ignored).
void SplitKeyVariants(const char* text, char variants[6][kKeyVariantSize]);
// Bit i set for every non-empty variant i.
unsigned KeyVariantMask(const char* text);
// All six variants joined by five "|" into out; cut to size - 1 characters.
// Returns the full length the joined text would have.
int JoinKeyVariants(const char variants[6][kKeyVariantSize], char* out, int size);

// The variant of text to send for a modifier state, into out: an empty
// variant falls back to variant 0 except for Alt, which then gives nothing;
// a variant that is exactly "^[" becomes the single byte ESC. Returns the
// length of out.
int PickKeyVariant(const char* text, int ctrl, int shift, int numLock, int alt, char* out,
                   int size);

// Kind of a looked-up text: "\^..." is 2; "^[..." (longer than one
// character) is 1 and *rest points after the "^["; another "^..." is 2;
// anything else 0 with *rest = text.
int ClassifyKeyText(const char* text, const char** rest);

// Kinds 0 and 1: kind 1 starts with ESC; "^c" gives upper(c) - 64 (so "^?"
// is 255); a final "^" ends the text. Stops at the first NUL produced, as
// the output is a C string. Returns the number of bytes before it.
int ConvertPlainKeyText(int kind, const char* text, unsigned char* out, int size);

// Kinds 2 and 3: caret and backslash marks, "^?" is DEL. fromCaret[i] (may
// be null) tells whether byte i came from a "^c" pair. Stops at the first
// NUL produced. Returns the number of bytes before it.
int ConvertControlKeyText(const char* text, unsigned char* out, bool* fromCaret, int size);
