// RFC 2289's own test vectors (appendix C) for MD4, MD5 and SHA-1, in hex
// and six-word forms, through the core and through the winkey program.
#include "otp.h"
#include "winkey_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One row holds a challenge's parts, the secret and the response expected in both forms: 64 bits
// as four groups of four hex digits, or as six words.
struct Vector {
    OtpHash hash;
    const char* secret;
    const char* seed;
    int sequence;
    const char* hex;
    const char* words;
};

// 27 rows: three hashes, each with three secret and seed pairs at sequences 0, 1 and 99. Sequence
// 0 shows the initial step alone, 1 adds a single further hash and 99 runs the long chain.
const Vector kVectors[] = {
    {OtpHash::Md4, "This is a test.", "TeSt", 0, "D185 4218 EBBB 0B51",
     "ROME MUG FRED SCAN LIVE LACE"},
    {OtpHash::Md4, "This is a test.", "TeSt", 1, "6347 3EF0 1CD0 B444",
     "CARD SAD MINI RYE COL KIN"},
    {OtpHash::Md4, "This is a test.", "TeSt", 99, "C5E6 1277 6E6C 237A",
     "NOTE OUT IBIS SINK NAVE MODE"},
    {OtpHash::Md4, "AbCdEfGhIjK", "alpha1", 0, "5007 6F47 EB1A DE4E",
     "AWAY SEN ROOK SALT LICE MAP"},
    {OtpHash::Md4, "AbCdEfGhIjK", "alpha1", 1, "65D2 0D19 49B5 F7AB",
     "CHEW GRIM WU HANG BUCK SAID"},
    {OtpHash::Md4, "AbCdEfGhIjK", "alpha1", 99, "D150 C82C CE6F 62D1",
     "ROIL FREE COG HUNK WAIT COCA"},
    {OtpHash::Md4, "OTP's are good", "correct", 0, "849C 79D4 F6F5 5388",
     "FOOL STEM DONE TOOL BECK NILE"},
    {OtpHash::Md4, "OTP's are good", "correct", 1, "8C09 92FB 2508 47B1",
     "GIST AMOS MOOT AIDS FOOD SEEM"},
    {OtpHash::Md4, "OTP's are good", "correct", 99, "3F3B F4B4 145F D74B",
     "TAG SLOW NOV MIN WOOL KENO"},
    {OtpHash::Md5, "This is a test.", "TeSt", 0, "9E87 6134 D904 99DD",
     "INCH SEA ANNE LONG AHEM TOUR"},
    {OtpHash::Md5, "This is a test.", "TeSt", 1, "7965 E054 36F5 029F",
     "EASE OIL FUM CURE AWRY AVIS"},
    {OtpHash::Md5, "This is a test.", "TeSt", 99, "50FE 1962 C496 5880",
     "BAIL TUFT BITS GANG CHEF THY"},
    {OtpHash::Md5, "AbCdEfGhIjK", "alpha1", 0, "8706 6DD9 644B F206",
     "FULL PEW DOWN ONCE MORT ARC"},
    {OtpHash::Md5, "AbCdEfGhIjK", "alpha1", 1, "7CD3 4C10 40AD D14B",
     "FACT HOOF AT FIST SITE KENT"},
    {OtpHash::Md5, "AbCdEfGhIjK", "alpha1", 99, "5AA3 7A81 F212 146C",
     "BODE HOP JAKE STOW JUT RAP"},
    {OtpHash::Md5, "OTP's are good", "correct", 0, "F205 7539 43DE 4CF9",
     "ULAN NEW ARMY FUSE SUIT EYED"},
    {OtpHash::Md5, "OTP's are good", "correct", 1, "DDCD AC95 6F23 4937",
     "SKIM CULT LOB SLAM POE HOWL"},
    {OtpHash::Md5, "OTP's are good", "correct", 99, "B203 E28F A525 BE47",
     "LONG IVY JULY AJAR BOND LEE"},
    {OtpHash::Sha1, "This is a test.", "TeSt", 0, "BB9E 6AE1 979D 8FF4",
     "MILT VARY MAST OK SEES WENT"},
    {OtpHash::Sha1, "This is a test.", "TeSt", 1, "63D9 3663 9734 385B",
     "CART OTTO HIVE ODE VAT NUT"},
    {OtpHash::Sha1, "This is a test.", "TeSt", 99, "87FE C776 8B73 CCF9",
     "GAFF WAIT SKID GIG SKY EYED"},
    {OtpHash::Sha1, "AbCdEfGhIjK", "alpha1", 0, "AD85 F658 EBE3 83C9",
     "LEST OR HEEL SCOT ROB SUIT"},
    {OtpHash::Sha1, "AbCdEfGhIjK", "alpha1", 1, "D07C E229 B5CF 119B",
     "RITE TAKE GELD COST TUNE RECK"},
    {OtpHash::Sha1, "AbCdEfGhIjK", "alpha1", 99, "27BC 7103 5AAF 3DC6",
     "MAY STAR TIN LYON VEDA STAN"},
    {OtpHash::Sha1, "OTP's are good", "correct", 0, "D51F 3E99 BF8E 6F0B",
     "RUST WELT KICK FELL TAIL FRAU"},
    {OtpHash::Sha1, "OTP's are good", "correct", 1, "82AE B52D 9437 74E4",
     "FLIT DOSE ALSO MEW DRUM DEFY"},
    {OtpHash::Sha1, "OTP's are good", "correct", 99, "4F29 6A74 FE15 67EC",
     "AURA ALOE HURL WING BERG WAIT"},
};

// Gives the hash name as a challenge spells it, so the program test can build its argument from a
// row; anything but Md4 and Md5 comes out as otp-sha1.
const char* Name(OtpHash h) {
    return h == OtpHash::Md4 ? "otp-md4" : h == OtpHash::Md5 ? "otp-md5" : "otp-sha1";
}

TEST(Otp, TheStandardsVectorsInBothForms) {
    for (const Vector& v : kVectors) {
        OtpChallenge c{v.hash, v.sequence, v.seed};
        OtpValue value{};
        ASSERT_TRUE(OtpCompute(c, v.secret, &value)) << Name(v.hash);
        EXPECT_EQ(OtpHex(value), v.hex) << Name(v.hash) << " " << v.seed << " " << v.sequence;
        EXPECT_EQ(OtpSixWords(value), v.words)
            << Name(v.hash) << " " << v.seed << " " << v.sequence;
    }
}

// Hash names match in either case, and s/key or a bare number means MD4. The seed keeps its case
// (Seed stays Seed), and a trailing ext is accepted. Refused are 10000 or negative steps, a seed
// with a semicolon or 17 characters, a missing seed, and an unknown hash such as otp-md2.
TEST(Otp, ChallengesAreReadStrictly) {
    struct Case {
        const char* text;
        bool ok;
        OtpHash hash;
        int sequence;
        const char* seed;
    } cases[] = {
        {"otp-md5 499 ke1234 ext", true, OtpHash::Md5, 499, "ke1234"},
        {"OTP-SHA1 12 Seed", true, OtpHash::Sha1, 12, "Seed"},
        {"s/key 99 ke1234", true, OtpHash::Md4, 99, "ke1234"},
        {"99 ke1234", true, OtpHash::Md4, 99, "ke1234"},
        {"otp-md5 10000 ke1234", false, OtpHash::Md4, 0, ""}, // too many steps
        {"otp-md5 -1 ke1234", false, OtpHash::Md4, 0, ""},
        {"otp-md5 12 ke;rm", false, OtpHash::Md4, 0, ""},
        {"otp-md5 12 abcdefghijklmnopq", false, OtpHash::Md4, 0, ""}, // 17 characters
        {"otp-md5 12", false, OtpHash::Md4, 0, ""},
        {"", false, OtpHash::Md4, 0, ""},
        {"otp-md2 12 seed", false, OtpHash::Md4, 0, ""},
    };
    for (const Case& c : cases) {
        OtpChallenge got;
        EXPECT_EQ(OtpParseChallenge(c.text, &got), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(got.hash, c.hash) << c.text;
        EXPECT_EQ(got.sequence, c.sequence) << c.text;
        EXPECT_EQ(got.seed, c.seed) << c.text;
    }
}

// The 2048 words have indexes 0 to 2047, so each stands for 11 bits. The four-letter words start
// at 571, and an index just past the end gives an empty string, not null.
TEST(Otp, DictionaryEnds) {
    EXPECT_STREQ(OtpWord(0), "A");
    EXPECT_STREQ(OtpWord(571), "ABED");
    EXPECT_STREQ(OtpWord(2047), "YOKE");
    EXPECT_STREQ(OtpWord(2048), "");
}

// The program: the secret on its standard input, the response printed.
std::string RunWinkey(const std::string& challenge, const std::string& secret, bool hex,
                      int* status) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "<pipe>";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The child must drop its own copy of the writing end, or its standard input would not
        // reach end of file when the parent closes.
        close(in[1]);
        close(out[0]);
        if (hex)
            execl(WINKEY_EXE, WINKEY_EXE, "--secret-stdin", "--hex", challenge.c_str(), nullptr);
        else
            execl(WINKEY_EXE, WINKEY_EXE, "--secret-stdin", challenge.c_str(), nullptr);
        // Reached only when execl fails. _exit leaves without running the test program's exit
        // handlers or flushing its copied buffers, and 127 shows up as a non-zero status.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this writing end open, the read loop below would never see end of
    // file.
    close(out[1]);
    // The short line fits in the pipe's buffer, so writing it before reading does not block.
    std::string line = secret + "\n";
    if (write(in[1], line.data(), line.size()) < 0) return "<write>";
    close(in[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, size_t(n));
    close(out[0]);
    // Waiting comes after the output is drained, so the child cannot hang on a full pipe. The
    // status is the raw wait value, 0 for a normal exit with code 0.
    waitpid(pid, status, 0);
    return text;
}

TEST(Winkey, TheProgramAnswersTheStandardsVectors) {
    for (const Vector& v : kVectors) {
        std::string challenge =
            std::string(Name(v.hash)) + " " + std::to_string(v.sequence) + " " + v.seed;
        // Starting from -1 keeps a run that failed before the wait from passing as success.
        int status = -1;
        EXPECT_EQ(RunWinkey(challenge, v.secret, false, &status), std::string(v.words) + "\n")
            << challenge;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(RunWinkey(challenge, v.secret, true, &status), std::string(v.hex) + "\n")
            << challenge;
    }
    int status = 0;
    // 99999 steps are over the limit: nothing on the standard output and a failing exit status.
    EXPECT_EQ(RunWinkey("otp-md5 99999 seed", "x", false, &status), "");
    EXPECT_NE(status, 0);
}

// Works out the expected response through the core, since sequence 499 is not among the vectors; a
// failed computation gives a text that matches no real response.
std::string Words(OtpHash hash, int sequence, const char* seed, const char* secret, bool hex) {
    OtpChallenge c{hash, sequence, seed};
    OtpValue v{};
    if (!OtpCompute(c, secret, &v)) return "<none>";
    return hex ? OtpHex(v) : OtpSixWords(v);
}

// The window: the secret is masked and emptied once used; Ctrl-V in the
// list adds the clipboard's challenge; the response goes to the clipboard
// when the window closes, and an error leaves nothing there.
TEST(WinkeyWindow, ComputesFromTheArgumentAndAPastedChallenge) {
    QDialog* w = CreateWinkeyWindow("otp-md5 499 ke1234");
    auto* list = w->findChild<QListWidget*>("1000");
    auto* secret = w->findChild<QLineEdit*>("1001");
    auto* result = w->findChild<QLineEdit*>("1002");
    auto* compute = w->findChild<QPushButton*>("1005");
    ASSERT_TRUE(list && secret && result && compute);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    secret->setText("This is a test.");
    compute->click();
    EXPECT_EQ(result->text().toStdString(),
              Words(OtpHash::Md5, 499, "ke1234", "This is a test.", false));
    EXPECT_TRUE(secret->text().isEmpty());

    QApplication::clipboard()->setText("otp-sha1 0 TeSt");
    // The key event goes straight to the list, so neither focus nor a visible window is needed;
    // sendEvent takes no ownership, so the same object serves again below.
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(list, &paste);
    ASSERT_EQ(list->count(), 2);
    // The pasted challenge becomes the current row, so the next Compute works on it without a
    // selection.
    EXPECT_EQ(list->currentItem()->text(), "otp-sha1 0 TeSt");
    w->findChild<QRadioButton*>("1004")->setChecked(true);
    // The secret has to be typed again, as the first Compute emptied the field.
    secret->setText("This is a test.");
    compute->click();
    EXPECT_EQ(result->text(), "BB9E 6AE1 979D 8FF4");
    WinkeyFinish(w);
    EXPECT_EQ(QApplication::clipboard()->text(), "BB9E 6AE1 979D 8FF4");

    // A list line that is no challenge: an explanation, and no response.
    QApplication::clipboard()->setText("rm -rf /");
    // The list takes this text as a row too; it is refused only when Compute runs.
    QApplication::sendEvent(list, &paste);
    secret->setText("x");
    compute->click();
    EXPECT_TRUE(result->text().startsWith("Not a challenge"));
    WinkeyFinish(w);
    // The clipboard held the pasted line until now, so an empty one shows that finishing after an
    // error clears it.
    EXPECT_EQ(QApplication::clipboard()->text(), "");
    delete w;
}

} // namespace
