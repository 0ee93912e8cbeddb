// Lines of a script file and its labels.
#include "app/script/script_internal.h"

#include <cstring>

int ReadScriptLine(ScriptState* st) {
    st->line[0] = 0;
    st->parsePos = st->line;
    if (!st->file || !std::fgets(st->line, sizeof st->line, st->file)) {
        st->line[0] = 0;
        return 0;
    }
    size_t n = std::strlen(st->line);
    if (n > 0 && st->line[n - 1] == '\n') {
        st->line[--n] = 0;
    } else {
        // Cut at 255 characters: the rest up to the line feed is dropped, so
        // the end of a long comment never runs as a command of its own.
        int c;
        while ((c = std::fgetc(st->file)) != EOF && c != '\n') {
        }
    }
    // Text mode: CR LF line ends read like LF.
    if (n > 0 && st->line[n - 1] == '\r') st->line[--n] = 0;
    return 1;
}

void ScriptLabelOf(const char* line, char* out, int size) {
    if (size <= 0) return;
    out[0] = 0;
    const char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '\r')
        ++p;
    const char* end = p;
    while (*end && *end != ' ' && *end != '\t' && *end != '\r')
        ++end;
    if (end == p || end[-1] != ':') return;
    int n = int(end - p) - 1;
    if (n >= size) n = size - 1;
    std::memcpy(out, p, size_t(n));
    out[n] = 0;
    ScriptLower(out);
}
