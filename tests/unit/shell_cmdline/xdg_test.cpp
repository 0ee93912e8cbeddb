// Exec lines of desktop entries, read the way freedesktop entries define
// them: string escapes, quoting, and the field codes.
#include "app/session/xdg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// An Exec line is unescaped twice: first as a desktop entry string, then inside double quotes.
// Four backslashes become two and then one, and \\" becomes \" and then a plain quote. Because the
// string step comes before splitting, x\sy turns into two words, while "a\sb" stays one argument
// with a blank in it.
TEST(DesktopExec, ArgumentsAsDesktopEntriesDefineThem) {
    // The blank in the path shows that an expanded file stays one argument and is not split again.
    DesktopExecFields one{{"/tmp/a b.txt"},
                          "accessories-text-editor",
                          "Text Editor",
                          "/usr/share/applications/ed.desktop"};
    // Two files tell %F and %U, which take the whole list, from %u, which takes the first. The
    // missing icon must make %i vanish without leaving an empty argument.
    DesktopExecFields two{{"/x/1", "/x/2"}, "", "Ed", "/e.desktop"};
    // With no file, nothing is put in place of a file code and nothing is appended.
    DesktopExecFields none{{}, "icon", "Ed", "/e.desktop"};
    // An empty want is the result both for an empty line and for a refused one: an unterminated
    // quote gives no arguments at all, not the words read before it.
    struct Case {
        const char* name;
        const char* exec;
        const DesktopExecFields* fields;
        Args want;
    } cases[] = {
        {"plain words and %f",
         "gedit --new-window %f",
         &one,
         {"gedit", "--new-window", "/tmp/a b.txt"}},
        {"%U gives every file", "ed %U", &two, {"ed", "/x/1", "/x/2"}},
        {"%u gives the first", "ed %u", &two, {"ed", "/x/1"}},
        {"%F with no file gives nothing", "ed %F", &none, {"ed"}},
        {"no file code: the file is appended", "ed -w", &one, {"ed", "-w", "/tmp/a b.txt"}},
        {"%i gives --icon and the icon",
         "ed %i %f",
         &one,
         {"ed", "--icon", "accessories-text-editor", "/tmp/a b.txt"}},
        {"%i without an icon gives nothing", "ed %i %f", &two, {"ed", "/x/1"}},
        {"%c and %k",
         "ed --title=%c --from %k %f",
         &one,
         {"ed", "--title=Text Editor", "--from", "/usr/share/applications/ed.desktop",
          "/tmp/a b.txt"}},
        {"%% is a percent sign", "printf 100%% %f", &one, {"printf", "100%", "/tmp/a b.txt"}},
        {"deprecated codes are dropped", "ed %d %D %n %N %v %m %f", &one, {"ed", "/tmp/a b.txt"}},
        {"a code inside a word", "ed --file=%f", &one, {"ed", "--file=/tmp/a b.txt"}},
        {"quotes keep blanks",
         R"("/opt/my editor/ed" %f)",
         &one,
         {"/opt/my editor/ed", "/tmp/a b.txt"}},
        {"escapes inside quotes",
         R"(sh -c "echo \\"\\$1\\" \\`x\\`" sh %f)",
         &one,
         {"sh", "-c", "echo \"$1\" `x`", "sh", "/tmp/a b.txt"}},
        {"a code inside quotes is not expanded",
         R"(ed "%f" %f)",
         &one,
         {"ed", "%f", "/tmp/a b.txt"}},
        {"four backslashes are one in quotes", R"(ed "a\\\\b")", &none, {"ed", "a\\b"}},
        {"string escapes first: \\s is a blank",
         R"(ed "a\sb" x\sy)",
         &none,
         {"ed", "a b", "x", "y"}},
        {"the emacsclient kind of entry",
         R"(sh -c "if [ -n \\"\\$*\\" ]; then exec emacsclient --alternate-editor= \\"\\$@\\"; else exec emacsclient --create-frame; fi" sh %F)",
         &one,
         {"sh", "-c",
          "if [ -n \"$*\" ]; then exec emacsclient --alternate-editor= \"$@\"; else exec "
          "emacsclient --create-frame; fi",
          "sh", "/tmp/a b.txt"}},
        {"an unterminated quote is refused", R"(ed "half %f)", &one, {}},
        {"blanks and tabs between words", "  ed\t\t%f  ", &one, {"ed", "/tmp/a b.txt"}},
        {"an empty line", "", &one, {}},
    };
    for (const Case& c : cases) {
        // The cases share one check, so the name in the trace is what tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExpandDesktopExec(c.exec, *c.fields), c.want);
    }
}

} // namespace
