// The script language: arguments, substitutions, flow, errors and the
// commands that need no data from the host.
#include "app/script/script_internal.h"
#include "app/session/session.h"
#include "app/settings/emulations.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/unit/script/script_fixture.h"
#include "video/context.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// One script and everything it leaves behind. The same checks run for each row, so a row that
// expects no output or no status must say so with an empty string.
struct LangCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* script;
    const char* sent;   // what reached the host
    const char* status; // the last status text; "" when none was shown
    // A script error gives 1 just as a normal end does, so sent and status are what tell the two
    // apart. ONLINE is the row that gives 2.
    int result;
};

// COUNT n makes IF COUNT true n-1 times: COUNT 3 acts as 2, then 1, then 0, which is false, so x
// goes out twice. These loops also depend on GOTO leaving the open IF; otherwise the second pass
// would stop with the nested IF message. A bad NETWORK or EMULATION value shows a status and the
// run goes on, while an unknown SET keyword or a bad ECHO or TRACE value stops it. An IF inside a
// skipped branch is passed over and does not count as nested.
const LangCase kLangCases[] = {
    {"EmptyScriptEndsNormally", "", "", "", 1},
    {"CommentsAndLabelsDoNothing", "# note\n\n  #x y\nStart:\nOUTPUT ok", "ok", "", 1},
    {"UnknownCommandStops", "xyz 1 2\nOUTPUT no", "", "UNDEFINED COMMAND: \"xyz\"", 1},
    {"CommandsIgnoreCase", "OuTpUt yes", "yes", "", 1},
    {"UnmatchedQuoteStops", "OUTPUT \"abc\nOUTPUT no", "", "Unmatched quote: OUTPUT \"abc", 1},
    {"QuotesKeepBlanks", "OUTPUT 'a b'\nOUTPUT \"c 'd'\"", "a bc 'd'", "", 1},
    {"BackslashBlankInPlainArgument", "OUTPUT a\\ b", "a b", "", 1},
    {"ControlCharacters", "OUTPUT x^M^j^[", "x\r\n\x1b", "", 1},
    {"EscapedCaretIsLiteral", "OUTPUT \\^U\\\\", "^U\\", "", 1},
    {"CaretWithoutEscapesOnFirstWord", "^m", "", "UNDEFINED COMMAND: \"^m\"", 1},
    {"ExpectWithOnlyAText", "EXPECT login\nOUTPUT no", "", "No argument to EXPECT command", 1},
    {"ExpectConnectMatchesAtOnce", "EXPECT 0 CONNECT\nIF EXPECT\nOUTPUT yes\nENDIF", "yes", "", 1},
    {"GotoFindsLabelWithoutRegardToCase", "GOTO START\nOUTPUT skipped\nStart:\nOUTPUT here", "here",
     "", 1},
    {"GotoIgnoresWordsWithoutColon", "GOTO output\noutput x\nEND:", "", "Label output not found",
     1},
    {"GotoWithoutLabel", "GOTO", "", "No argument for GOTO: GOTO", 1},
    {"GotoMissingLabel", "GOTO nowhere\nOUTPUT no", "", "Label nowhere not found", 1},
    {"FalseIfSkipsToElse", "IF expect\nOUTPUT then\nELSE\nOUTPUT else\nENDIF\nOUTPUT !", "else!",
     "", 1},
    {"IfNotAndBangAreTheSame", "IF NOT EXPECT\nOUTPUT 1\nENDIF\nIF !expect\nOUTPUT 2\nENDIF", "12",
     "", 1},
    {"GotoOutOfIfClearsIt", "IF !expect\nGOTO out\nENDIF\nout:\nIF !linked\nOUTPUT inner\nENDIF",
     "inner", "", 1},
    {"NestedIf", "IF !expect\nIF linked\nENDIF\nENDIF", "", "Nested IF statements not allowed", 1},
    {"NestedIfInFalseBranchIsSkipped", "IF expect\nIF linked\nENDIF\nOUTPUT after", "after", "", 1},
    {"ElseOutsideIf", "ELSE", "", "ELSE not within IF", 1},
    {"EndifOutsideIf", "ENDIF", "", "ENDIF not within IF", 1},
    {"IfWithoutCondition", "IF NOT", "", "No condition on IF statement", 1},
    {"UnknownIfCondition", "IF weather", "", "Undefined IF condition weather", 1},
    {"CountLoopRunsTrueBranchTwice",
     "COUNT 3\nloop:\nIF COUNT\nOUTPUT x\nGOTO loop\nENDIF\nOUTPUT end", "xxend", "", 1},
    {"CountWithoutNumberIsThirty", "COUNT\nloop:\nIF COUNT\nOUTPUT .\nGOTO loop\nENDIF",
     ".............................", "", 1},
    {"EchoValueChecked", "ECHO maybe\nOUTPUT no", "", "Set 'maybe' value must be 'on' or 'off'.",
     1},
    {"TraceValueChecked", "TRACE ON\nTRACE Off\nTRACE", "", "Set '' value must be 'on' or 'off'.",
     1},
    {"SetWithoutKeyword", "SET", "", "SET keyword requires an argument", 1},
    {"SetUnknownKeyword", "SET Colour red", "", "Invalid SET keyword: colour", 1},
    {"BadNetworkTypeGoesOn", "SET NETWORK X25\nOUTPUT go", "go",
     "Invalid Network Type in Set Command (x25)", 1},
    {"BadEmulationGoesOn", "SET EMULATION vt999\nOUTPUT go", "go",
     "Invalid Emulation Type in Set Command (vt999)", 1},
    {"SetLoggingOffWithoutLog", "SET LOGGING off\nOUTPUT go", "go", "", 1},
    {"OnlineAsksToWait", "ONLINE", "", "", 2},
    {"StatuslineStays", "STATUSLINE \"Logged in as ^U\"", "", "Logged in as ", 1},
    {"TransferToMissingFileEndsQuietly", "TRANSFER /nonexistent/x.scr\nOUTPUT no", "", "", 1},
};

class Lang : public ::testing::TestWithParam<LangCase> {};

// The last two checks hold for each way a run can end, so an error, ONLINE or a failed TRANSFER
// must close the script file just as a normal end does.
TEST_P(Lang, Runs) {
    const LangCase& c = GetParam();
    ScriptSession t;
    EXPECT_EQ(t.Run(c.script), c.result);
    EXPECT_EQ(t.Sent(), c.sent);
    EXPECT_EQ(t.LastStatus(), c.status);
    EXPECT_EQ(t.State()->running, 0);
    EXPECT_EQ(t.State()->file, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Script, Lang, ::testing::ValuesIn(kLangCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line is cut at 255 characters and the rest of it dropped: the end of a
// long comment, or of a long OUTPUT, never runs as a line of its own.
TEST(ScriptFile, LongLineIsCutAt255AndCrLfEndsALine) {
    ScriptSession t;
    // "OUTPUT " takes 7 characters, so 248 more fill the line to exactly 255 and the eight y's are
    // the part that has to vanish.
    std::string x(248, 'x');
    EXPECT_EQ(t.Run("OUTPUT a\r\nOUTPUT " + x + "yyyyyyyy\r\nOUTPUT b\r\n"), 1);
    EXPECT_EQ(t.Sent(), "a" + x + "b");
    // Two characters and 253 dashes make 255 again, so the EXEC text glued on below begins exactly
    // where the line is cut. If the rest ran as a line of its own, it would turn up in started.
    std::string comment = "# " + std::string(253, '-');
    // The later lines add a comment that is exactly full, with its newline as the next character,
    // and a line of 300 blanks. The d arriving at the end shows that neither disturbs the line
    // after it.
    EXPECT_EQ(t.Run(comment + "EXEC touch " + t.dir + "/pwned\nOUTPUT c\n" + comment + "\n" +
                    std::string(300, ' ') + "\nOUTPUT d"),
              1);
    EXPECT_TRUE(t.started.empty());
    EXPECT_EQ(t.Sent(), "a" + x + "bcd");
}

TEST(ScriptSubstitution, EveryCaretVariable) {
    ScriptSession t;
    // Handed out in the order of the questions: USERNAME takes the first and PASSWORD the second.
    t.answers = {"alice", "s3cret"};
    t.t.ctx->baud = 9600;
    t.t.ctx->portHandle = 0;
    std::snprintf(t.t.s->targetName, sizeof t.t.s->targetName, "real.host");
    std::snprintf(t.t.s->savedHostScript, sizeof t.t.s->savedHostScript, "host.scr");
    std::snprintf(t.State()->ipAddress, sizeof t.State()->ipAddress, "10.0.0.7");
    // The letter after the caret works in either case. ^s gives the baud rate, ^T targetName, ^V
    // savedHostScript and ^A the port handle, here 0. ^M is no variable but a carriage return,
    // which is why the expected text ends in \r.
    EXPECT_EQ(t.Run("USERNAME\nPASSWORD\nOUTPUT ^U/^p/^I/^s/^T/^V/^A^M"), 1);
    EXPECT_EQ(t.Sent(), "alice/s3cret/10.0.0.7/9600/real.host/host.scr/0\r");
    // Later runs keep the answers.
    EXPECT_EQ(t.Run("OUTPUT '^U ^P'"), 1);
    // Sent returns everything since the session began, so the expected text repeats the first
    // run's output before the new part.
    EXPECT_EQ(t.Sent(), "alice/s3cret/10.0.0.7/9600/real.host/host.scr/0\ralice s3cret");
}

TEST(ScriptQuestions, PromptsDefaultsAndMasking) {
    ScriptSession t;
    // Two answers for three questions: the last PASSWORD finds the list empty and fakeReply
    // returns 0. The password stored by the second question must then be emptied and not kept.
    t.answers = {"bob", "pw"};
    EXPECT_EQ(t.Run("USERNAME\nPASSWORD \"Your secret:\"\nPASSWORD"), 1);
    // The indexing below needs all three entries, so the test stops here if one is missing.
    ASSERT_EQ(t.questions.size(), 3u);
    EXPECT_EQ(t.questions[0], "Enter Logon Name");
    EXPECT_EQ(t.defaults[0], "");
    EXPECT_EQ(t.questions[1], "Your secret:");
    EXPECT_EQ(t.defaults[1], "******"); // the prompt masks its input
    EXPECT_EQ(t.questions[2], "Enter Password");
    EXPECT_STREQ(t.State()->userName, "bob");
    EXPECT_STREQ(t.State()->password, ""); // the third question was cancelled
    // The answer does not stay behind in the prompt's buffer.
    EXPECT_STREQ(t.t.s->promptAnswer, "");
}

TEST(ScriptQuestions, OutputWithoutArgumentAsksForData) {
    ScriptSession t;
    t.answers = {"typed"};
    EXPECT_EQ(t.Run("OUTPUT"), 1);
    ASSERT_EQ(t.questions.size(), 1u);
    EXPECT_EQ(t.questions[0], "Enter Data");
    EXPECT_EQ(t.Sent(), "typed");
}

TEST(ScriptTrace, ShowsLinesButNeverOutputData) {
    ScriptSession t;
    t.answers = {"pw"};
    // The trace hides the argument of each OUTPUT, a literal text as well as a substituted
    // password, while Sent confirms that both still reach the host in full.
    EXPECT_EQ(t.Run("TRACE on\nPASSWORD\nOUTPUT ^P^M\nOUTPUT topsecret\n# note"), 1);
    std::string screen = t.t.Screen();
    EXPECT_NE(screen.find("OUTPUT..."), std::string::npos);
    EXPECT_NE(screen.find("PASSWORD"), std::string::npos);
    EXPECT_NE(screen.find("# note"), std::string::npos);
    EXPECT_EQ(screen.find("topsecret"), std::string::npos);
    EXPECT_EQ(screen.find("pw"), std::string::npos);
    EXPECT_EQ(t.Sent(), "pw\rtopsecret");
}

TEST(ScriptDisplay, ShowsTextUnderlinedAsGiven) {
    ScriptSession t;
    // "% d" is a valid printf conversion, so the text would come out changed if it were ever used
    // as a format string. The ^J at the end moves the cursor down to row 1.
    EXPECT_EQ(t.Run("DISPLAY \"100% done^M^J\""), 1);
    EXPECT_NE(t.t.Screen().find("100% done"), std::string::npos);
    EXPECT_EQ(t.t.ctx->emulator->curRow, 1);
}

TEST(ScriptSave, WritesIntoDefaultVarsOfTrumpwsk) {
    ScriptSession t;
    // Puts trumpwsk.ini into the scratch directory. The variable belongs to the whole process and
    // the directory goes away with the fixture, so it is unset again at the end of the test.
    setenv("KELVANE_WINDOWS_DIR", t.dir.c_str(), 1);
    std::snprintf(t.State()->ipAddress, sizeof t.State()->ipAddress, "192.168.1.9");
    std::string other = t.dir + "/other.ini";
    // SAVE takes key=value, then optionally a section and a file. Without those two it writes to
    // "default vars" in trumpwsk.ini, and an argument without an equals sign writes nothing.
    EXPECT_EQ(t.Run("SAVE ip=^I\nSAVE noequals\nSAVE user=me \"my vars\" " + other), 1);
    char value[64];
    ProfileGetString("default vars", "ip", "", value, sizeof value,
                     (t.dir + "/trumpwsk.ini").c_str());
    EXPECT_STREQ(value, "192.168.1.9");
    // The default "none" tells a key that is missing from one that was written with an empty
    // value.
    ProfileGetString("default vars", "noequals", "none", value, sizeof value,
                     (t.dir + "/trumpwsk.ini").c_str());
    EXPECT_STREQ(value, "none");
    ProfileGetString("my vars", "user", "", value, sizeof value, other.c_str());
    EXPECT_STREQ(value, "me");
    unsetenv("KELVANE_WINDOWS_DIR");
}

TEST(ScriptSet, EmulationModemAndNetwork) {
    ScriptSession t;
    const struct {
        const char* name;
        int emulation;
    } emulations[] = {
        {"ANSI", EMU_ANSI}, {"vorizu", EMU_VORIZU}, {"vt100", EMU_VT100}, {"vt220", EMU_VT220}};
    // One session goes through all the emulations, so each SET must replace the setting, the
    // emulator's own number and its name together. The names are matched without regard to case.
    for (const auto& e : emulations) {
        EXPECT_EQ(t.Run(std::string("SET EMULATION ") + e.name), 1);
        EXPECT_EQ(t.t.ctx->emulationSetting, e.emulation) << e.name;
        EXPECT_EQ(t.t.ctx->emulator->emulation, e.emulation) << e.name;
        EXPECT_STREQ(t.t.ctx->emulator->emulationName, FindEmulation(e.emulation)->name);
    }
    // Parity may be a whole word or a single letter: Even here and e in the table below both give
    // 2.
    EXPECT_EQ(t.Run("SET MODEM parity Even\nSET MODEM baud 19200\nSET MODEM stop 2\n"
                    "SET MODEM word 7"),
              1);
    EXPECT_EQ(t.t.ctx->parity, 2);
    EXPECT_EQ(t.t.ctx->baud, 19200);
    EXPECT_EQ(t.t.ctx->stopBits, 2);
    EXPECT_EQ(t.t.ctx->byteSize, 7);
    // A rejected SET value leaves a status text, as the language table shows, so an empty list
    // means that each value so far was accepted.
    EXPECT_TRUE(t.t.statusTexts.empty());
    const struct {
        const char* letter;
        int parity;
    } parities[] = {{"n", 0}, {"o", 1}, {"e", 2}, {"m", 3}, {"s", 4}};
    for (const auto& p : parities) {
        EXPECT_EQ(t.Run(std::string("SET MODEM PARITY ") + p.letter), 1);
        EXPECT_EQ(t.t.ctx->parity, p.parity) << p.letter;
    }
    // Simply cutting the number to eight bits would store 99999 mod 256, which is 159; the
    // expected 255 tells the two apart.
    EXPECT_EQ(t.Run("SET MODEM word 99999"), 1);
    EXPECT_EQ(t.t.ctx->byteSize, 255); // saturated to the field's width
    // Kept for last: once the connection type has changed, RunFile would prepare any further
    // script as a modem run.
    EXPECT_EQ(t.Run("SET NETWORK modem"), 1);
    EXPECT_EQ(t.t.ctx->connectionType, 1);
}

TEST(ScriptSet, LoggingOpensAndClosesTheSessionLog) {
    ScriptSession t;
    // Upper and lower case are mixed on purpose, because SET keywords are folded to lower case and
    // the file name must not be.
    std::string log = t.dir + "/Session.LOG";
    EXPECT_EQ(t.Run("SET LOGGING " + log), 1);
    ASSERT_NE(t.t.ctx->captureFile, nullptr);
    EXPECT_STREQ(t.t.s->sessionLogFile, log.c_str()); // the name keeps its case
    EXPECT_EQ(t.Run("SET LOGGING OFF"), 1);
    EXPECT_EQ(t.t.ctx->captureFile, nullptr);
    // With no log open, OFF must still end normally and leave captureFile null.
    EXPECT_EQ(t.Run("SET LOGGING OFF"), 1);
    EXPECT_EQ(t.t.ctx->captureFile, nullptr);
}

TEST(ScriptExec, CommandLineBecomesAnArgumentVector) {
    ScriptSession t;
    // The first argument is split at blanks, and the single quotes inside it stay part of the word
    // 'two'. A later quoted argument stays whole, as "three four" does. Characters that mean
    // something to a shell pass through unchanged, and SHOW starts nothing by itself, hence two
    // entries.
    EXPECT_EQ(t.Run("EXEC \"prog one 'two'\" \"three four\"\nSHOW 2\nEXEC x;y $(z)"), 1);
    ASSERT_EQ(t.started.size(), 2u);
    EXPECT_EQ(t.started[0], (std::vector<std::string>{"prog", "one", "'two'", "three four"}));
    EXPECT_EQ(t.started[1], (std::vector<std::string>{"x;y", "$(z)"}));
    // execCommand holds the latest command, its arguments joined again by a blank.
    EXPECT_STREQ(t.State()->execCommand, "x;y $(z)");
}

TEST(ScriptExec, FailureIsShownAndTheRunGoesOn) {
    ScriptSession t;
    // recordStart reports failure for this one name. The message box shows the whole command line,
    // and the OUTPUT after it shows that a failed launch does not stop the script.
    EXPECT_EQ(t.Run("EXEC nosuchprogram arg\nOUTPUT on"), 1);
    EXPECT_TRUE(t.t.SawBox("Cannot launch nosuchprogram arg"));
    EXPECT_EQ(t.Sent(), "on");
}

TEST(ScriptExec, RealProgramGetsItsArgumentsVerbatim) {
    ScriptSession t;
    // This replaces the fixture's whole set of services, its scripted reply dialog included, so
    // the script below must not ask a question. The destructor puts the defaults back.
    SetScriptServices(ScriptServices{}); // the real starter
    // The name holds a semicolon, a blank and a command substitution. A file with exactly this
    // name appears only if touch receives it as one argument that no shell has expanded.
    std::string odd = t.dir + "/a;b $(c)";
    EXPECT_EQ(t.Run("SHOW 2\nEXEC \"/usr/bin/touch\" '" + odd + "'"), 1);
    int pid = int(t.t.s->childProcess.process);
    ASSERT_GT(pid, 0);
    // Looking for the file before touch has exited would be a race.
    EXPECT_TRUE(t.t.WaitFor([&] { return !ProcessRunning(pid); }, 20000));
    EXPECT_TRUE(std::filesystem::exists(odd));
}

TEST(ScriptEnd, QuitPostsCloseAndAbortCloses) {
    ScriptSession t;
    EXPECT_EQ(t.Run("QUIT\nOUTPUT no"), 1);
    EXPECT_EQ(t.Sent(), "");
    // The result can be ignored because the next line checks the exact count: the close message
    // must come once, neither missing nor doubled.
    t.t.WaitFor([&] { return t.t.closeMessages > 0; }, 2000);
    EXPECT_EQ(t.t.closeMessages, 1);
    EXPECT_EQ(t.Run("ABORT\nOUTPUT no"), 1);
    EXPECT_EQ(t.t.ctx->connected, 0);
}

TEST(ScriptEnd, TransferCarriesStateOver) {
    ScriptSession t;
    std::string second = t.File("b.scr", "OUTPUT ^U-in-b\nENDIF");
    t.answers = {"u"};
    // linked is 0 in a TCP/IP run, so the ELSE branch is taken and TRANSFER leaves the first file
    // in the middle of an IF. The ENDIF in the second file would report "ENDIF not within IF" if
    // that state were lost, and ^U shows that the user name is carried over too. The line after
    // TRANSFER never runs.
    EXPECT_EQ(t.Run("USERNAME\nIF linked\nELSE\nTRANSFER " + second + "\nOUTPUT not-here"), 1);
    EXPECT_EQ(t.Sent(), "u-in-b");
    EXPECT_EQ(t.LastStatus(), ""); // the IF went over to the new file
}

TEST(ScriptEnd, RunRefusedWithoutTheConnectionAndFileErrors) {
    ScriptSession t;
    std::string path = t.File("a.scr", "OUTPUT x");
    // The file exists, so the abort below comes from this flag alone. RunFile raises the flag
    // itself, which lets the second call get as far as the file error.
    t.t.ctx->portReadSuspended = 0;
    EXPECT_EQ(RunScript(t.t.window, t.t.ctx, path.c_str(), ""), SCRIPT_ABORTED);
    EXPECT_EQ(t.RunFile(t.dir + "/missing.scr"), SCRIPT_FILE_ERROR);
    EXPECT_EQ(t.Sent(), "");
}

TEST(ScriptPrepare, KindSetsLinked) {
    ScriptSession t;
    PrepareScriptRun(t.t.ctx, SCRIPT_KIND_MODEM);
    EXPECT_EQ(t.State()->linked, 1);
    PrepareScriptRun(t.t.ctx, SCRIPT_KIND_TCPIP);
    // The second call must clear what the first one set, because the same state serves both kinds
    // of run.
    EXPECT_EQ(t.State()->linked, 0);
}

TEST(ScriptMatch, OneTextAByteAtATime) {
    const struct {
        const char* text;
        const char* stream;
        bool matched;
    } cases[] = {
        {"ab", "xxab", true}, {"ab", "aab", false}, {"login:", "LOGIN:", true},
        {"ab", "a", false},   {"aa", "aaa", true},  {"abc", "ababc", false},
    };
    // In abc against ababc, a and b match, the next a is unequal to c and resets the match without
    // starting a new one, and the remaining b and c cannot begin it. In aa against aaa the match
    // is complete at the second byte, and the loop stops there.
    for (const auto& c : cases) {
        ExpectText e{c.text, 0};
        bool matched = false;
        for (const char* p = c.stream; *p && !matched; ++p)
            matched = ExpectStep(&e, (unsigned char)*p);
        EXPECT_EQ(matched, c.matched) << c.text << " in " << c.stream;
    }
}

TEST(ScriptMatch, AddressInALine) {
    const struct {
        const char* line;
        const char* address; // nullptr: none
    } cases[] = {
        {"Your IP address is 10.1.2.3.", nullptr}, // four dots: not an address
        {"Your IP address is 10.1.2.3 now", "10.1.2.3"},
        {"speed 28800, address 10.1.2.3", nullptr}, // only the first run counts
        {"192.168.100.200", "192.168.100.200"},
        {"1234567890123.1.2.3", nullptr}, // cut after 15 characters
        {"no digits", nullptr},
    };
    for (const auto& c : cases) {
        // The preset "old" must survive a failed search; ADDRESS depends on this to keep the
        // earlier address.
        char out[32] = "old";
        int found = ScriptFindAddress(c.line, out, sizeof out);
        EXPECT_EQ(found, c.address ? 1 : 0) << c.line;
        EXPECT_STREQ(out, c.address ? c.address : "old") << c.line;
    }
}

} // namespace

namespace {

TEST(ScriptButton, RunsOnlyWhileASessionIsOpen) {
    ScriptSession t;
    std::string path = t.File("a.scr", "OUTPUT pressed");
    // Only the flag changes; the socket pair stays open, so the same session can send once the
    // flag is set again below.
    t.t.ctx->connected = 0;
    EXPECT_EQ(RunScriptFromButton(t.t.window, t.t.ctx, path.c_str()), 0);
    EXPECT_EQ(t.Sent(), "");
    t.t.ctx->connected = 1;
    EXPECT_EQ(RunScriptFromButton(t.t.window, t.t.ctx, path.c_str()), SCRIPT_DONE);
    EXPECT_EQ(t.Sent(), "pressed");
    EXPECT_TRUE(t.t.SawStatus("Executing script"));
    EXPECT_EQ(t.LastStatus(), ""); // cleared afterwards
    EXPECT_EQ(t.t.ctx->portReadSuspended, 0);
}

TEST(ScriptButton, ResultsAsTheCallerShowsThem) {
    ScriptSession t;
    // A text set by STATUSLINE outlives the run, whereas the "Executing script" text is cleared
    // when the script sets none.
    std::string kept = t.File("a.scr", "STATUSLINE mine");
    EXPECT_EQ(RunScriptFromButton(t.t.window, t.t.ctx, kept.c_str()), SCRIPT_DONE);
    EXPECT_EQ(t.LastStatus(), "mine");
    std::string missing = t.dir + "/missing.scr";
    EXPECT_EQ(RunScriptFromButton(t.t.window, t.t.ctx, missing.c_str()), SCRIPT_FILE_ERROR);
    EXPECT_TRUE(t.t.SawBox("An error occurred processing the following file!\n" + missing));
    std::string online = t.File("b.scr", "ONLINE");
    EXPECT_EQ(RunScriptFromButton(t.t.window, t.t.ctx, online.c_str()), SCRIPT_ONLINE);
    // Run last because it closes the connection the other scripts need. The caller still gets
    // SCRIPT_DONE, so only connected shows the abort.
    std::string abort = t.File("c.scr", "ABORT");
    EXPECT_EQ(RunScriptFromButton(t.t.window, t.t.ctx, abort.c_str()), SCRIPT_DONE);
    EXPECT_EQ(t.t.ctx->connected, 0);
}

} // namespace

namespace {

// Until the serial side lands no port is ever open: the modem commands
// take their "no port" paths.
TEST(ScriptModem, CommandsWithoutAnOpenPort) {
    ScriptSession t;
    // Makes RunFile prepare a modem run, which sets linked and lets the script enter its IF.
    t.t.ctx->connectionType = 1;
    EXPECT_EQ(
        t.Run("IF linked\nBREAK\nHANGUP\nREDIAL\nDIAL 5551234\nSTATUSLINE not-reached\nENDIF"), 1);
    // BREAK, HANGUP and REDIAL do not end the run without a port. DIAL stores the number and shows
    // its status before it fails, and this text still being the last one proves that STATUSLINE
    // was not reached.
    EXPECT_EQ(t.LastStatus(), "Dialing");
    EXPECT_STREQ(t.State()->dialString, "5551234");
    EXPECT_EQ(t.State()->dialResult, 0); // a failed dial stops the run
    EXPECT_EQ(t.State()->linked, 0);     // cleared when the run ends
}

} // namespace
