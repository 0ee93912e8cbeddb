/*
 * Splits a command line into words at blanks outside double quotes, in one pass.
 */
#include "app/shell/program_args.h"

std::vector<std::string> SplitProgramArguments(const char* text) {
    std::vector<std::string> args;
    if (!text) return args;
    std::string current;
    bool inArg = false, quoted = false;
    for (const char* p = text; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            // A quote alone opens a word, so "" yields an empty argument, and a"b c"d yields the
            // one word ab cd.
            inArg = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inArg) args.push_back(current);
            current.clear();
            inArg = false;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (inArg) args.push_back(current);
    return args;
}
