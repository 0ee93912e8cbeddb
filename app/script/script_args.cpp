// Arguments of a script line: quotes, "\" escapes and "^" substitutions.
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "video/context.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Turns the raw text of a script line into arguments, one per call to ReadScriptArg, which
// continues from the parsePos left in the shared ScriptState. Quoting is settled first, then
// escapes and substitutions are expanded through a bounded writer into the caller's ScriptArg. The
// helpers below it lower-case words and convert numbers, so handlers can compare and range-check
// what was read. A missing argument is not an error here: it comes back as empty text with result
// 1.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

struct ArgWriter {
    ScriptArg* out;
    void put(char c) {
        // Characters past 1023 are dropped silently, which leaves one byte for the terminator that
        // ReadScriptArg adds at the end.
        if (out->length < kScriptArgSize - 1) out->text[out->length++] = c;
    }
    void put(const char* text) {
        while (*text)
            put(*text++);
    }
};

// "^c": chosen by the low five bits of c, so case does not matter.
void substitute(const ScriptRun& run, char c, ArgWriter& w) {
    const ScriptState* st = run.st;
    const TerminalContext* ctx = run.ctx;
    const SessionRecord* s = ctx->session;
    char number[16];
    // 'P' (0x50) and 'p' (0x70) both give 16. Inserted text goes straight to the output and is not
    // scanned again, so a "^" inside a user name stays as it is.
    switch (c & 31) {
    case 1:
        std::snprintf(number, sizeof number, "%d", ctx->portHandle);
        w.put(number);
        break;
    case 9:
        w.put(st->ipAddress);
        break;
    case 16:
        w.put(st->password);
        break;
    case 19:
        std::snprintf(number, sizeof number, "%d", ctx->baud);
        w.put(number);
        break;
    case 20:
        if (s) w.put(s->targetName);
        break;
    case 21:
        w.put(st->userName);
        break;
    case 22:
        if (s) w.put(s->savedHostScript);
        break;
    default:
        // Everything else becomes a control character: ^M gives 13, a carriage return, and ^[
        // gives 27, escape.
        w.put(char(c & 31));
        break;
    }
}

} // namespace

int ReadScriptArg(ScriptRun& run, ScriptArg* out, int escapes) {
    ScriptState* st = run.st;
    st->escapes = escapes;
    out->length = 0;
    out->text[0] = 0;
    ArgWriter w{out};
    char* p = st->parsePos ? st->parsePos : st->line;
    while (isBlank(*p))
        ++p;
    char quote = 0;
    // Only a quote at the very start groups blanks; one inside a word is an ordinary character.
    if (*p == '\'' || *p == '"') quote = *p++;
    for (;;) {
        char c = *p;
        if (c == 0) {
            if (quote) {
                ScriptError(run, "Unmatched quote: %s", st->line);
                out->length = 0;
                out->text[0] = 0;
                // Parked on the terminating NUL, so a further read of this line finds nothing.
                st->parsePos = p;
                st->escapes = 0;
                return 0;
            }
            break;
        }
        if (quote ? c == quote : isBlank(c)) {
            ++p; // past the closing quote or the separating blank
            break;
        }
        ++p;
        // The test of *p keeps a lone "\" at the end of the line as a literal and stops the scan
        // from stepping over the NUL.
        if (escapes && c == '\\' && *p) {
            w.put(*p++);
        } else if (escapes && c == '^' && *p) {
            substitute(run, *p++, w);
        } else {
            w.put(c);
        }
    }
    out->text[out->length] = 0;
    st->parsePos = p;
    st->escapes = 0;
    return 1;
}

void ScriptLower(char* text) {
    for (; *text; ++text)
        if (*text >= 'A' && *text <= 'Z') *text = char(*text - 'A' + 'a');
}

int ScriptNumber(const char* text, int def) {
    if (!text[0]) return def;
    const char* p = text;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Holding the value at INT_MAX + 1 keeps long digit strings from overflowing, and still
        // lets a negative number reach INT_MIN exactly.
        if (value > INT_MAX) value = INT_MAX + 1LL;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return int(value);
}
