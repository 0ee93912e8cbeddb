// Print jobs of the window: held print bytes into the job file, the options
// that decide where a job goes, SmartPrint, the printer port and logging.
#include "app/print/print.h"
#include "app/session/commands.h"
#include "app/session/session_control.h"
#include "app/shell/menu.h"
#include "app/ui/dialog_run.h"
#include "platform/dc.h"
#include "tests/unit/print/print_fixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// One row of the table below: the bytes placed in the print buffer, whether the character map is
// on, and the exact content the job file must then have.
struct HeldCase {
    const char* name;
    std::string held;
    bool mapped;
    std::string file;
};

class HeldBytes : public PrintJobTest, public testing::WithParamInterface<HeldCase> {};

// Fills the emulator's print buffer by hand instead of feeding host bytes, so only the flush and
// the file it writes to are under test. The job must be started first, because a flush without a
// job discards the bytes.
TEST_P(HeldBytes, GoIntoTheJobFile) {
    const HeldCase& c = GetParam();
    Open("TPOPTIONS=2\nUSERPRINTFILE=" + Path("user.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    EmulatorState* es = ctx->emulator;
    if (c.mapped) {
        es->mapAllowed = es->mapLoaded = 1;
        // The table starts as an identity map and then changes a single entry, so "abc" must come
        // out as "Abc". A flush that ignored the map, or mapped more than the one letter, would
        // show in the file.
        for (int i = 0; i < 256; ++i)
            es->videoMap[i] = static_cast<unsigned char>(i);
        es->videoMap['a'] = 'A';
    }
    ASSERT_EQ(PrintJobStart(ctx), 1);
    std::copy(c.held.begin(), c.held.end(), es->printBuffer);
    // The copy alone does not tell the emulator how much is held. The flush goes by printLength,
    // and must set it back to 0 so that the same bytes are not written twice.
    es->printLength = int(c.held.size());
    PrintFlushHeld(ctx);
    EXPECT_EQ(es->printLength, 0);
    PrintJobEnd(ctx, 0);
    EXPECT_EQ(ReadFile(Path("user.txt")), c.file);
    EXPECT_TRUE(boxes.empty());
}

// The NUL case passes an explicit length of 3, since a string built from the bare literal would
// stop at the NUL and hold only "a". The map case ends in a form feed to show that CR LF is still
// added when mapping is on.
INSTANTIATE_TEST_SUITE_P(
    Table, HeldBytes,
    testing::Values(HeldCase{"FormFeedGetsCrLf", "one\ftwo", false, "one\f\r\ntwo"},
                    HeldCase{"NulSkipped", std::string("a\0b", 3), false, "ab"},
                    HeldCase{"VideoMap", "abc\f", true, "Abc\f\r\n"},
                    HeldCase{"MapOffKeepsBytes", "abc", false, "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

// The buffer itself is left unfilled: with no job open its content does not matter, only that the
// count of 5 falls to 0 and cannot leak into a later job.
TEST_F(PrintJobTest, HeldBytesAreDroppedWithoutAJob) {
    Open("");
    ctx->emulator->printLength = 5;
    PrintFlushHeld(ctx);
    EXPECT_EQ(ctx->emulator->printLength, 0);
}

TEST_F(PrintJobTest, SaveInFileWithAppendAddsEachJobAndPrintsNothing) {
    Touch(Path("user.txt"), "earlier\r\n");
    Touch(Path("port"));
    // The port would show any printing: it must stay empty.
    Open("TPOPTIONS=" + std::to_string(PRINT_SAVE_IN_FILE | PRINT_DIRECT_PORT) +
         "\nUSERPRINTFILE=" + Path("user.txt") +
         "\nUSERPRINTFILE_TYPE=1\nPRINTERPORT=" + Path("port") + "\n");
    // ESC [5i turns the printer controller on and ESC [4i turns it off, so each of these two calls
    // is one complete job.
    Feed("\x1b[5ifirst job\r\n\x1b[4i");
    Feed("\x1b[5isecond job\r\n\x1b[4i");
    // With USERPRINTFILE_TYPE=1 the text that was there before the window opened survives, and the
    // jobs follow it in order.
    EXPECT_EQ(ReadFile(Path("user.txt")), "earlier\r\nfirst job\r\nsecond job\r\n");
    EXPECT_EQ(ReadFile(Path("port")), "");
    EXPECT_TRUE(JobFiles().empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_STREQ(s->smartPrintFile, "");
}

// Both jobs arrive in one block of host data, so the second start must be recognised directly
// after the first end. With type 0 each job replaces the file, which removes the earlier text and
// the first job alike.
TEST_F(PrintJobTest, SaveInFileWithOverwriteKeepsTheLastJob) {
    Touch(Path("user.txt"), "earlier\r\n");
    Open("TPOPTIONS=2\nUSERPRINTFILE=" + Path("user.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    Feed("\x1b[5ifirst\r\n\x1b[4i\x1b[5isecond\r\n\x1b[4i");
    EXPECT_EQ(ReadFile(Path("user.txt")), "second\r\n");
}

// Follows one job file through its life: created by the first sequence, extended by the second,
// then printed to the port and deleted from the dialog. The menu item must be enabled only while
// such a file exists.
TEST_F(PrintJobTest, SmartPrintCollectsTwoHostJobsAndPrintPrintsAndDeletesThem) {
    Touch(Path("port"));
    Open("TPOPTIONS=" + std::to_string(PRINT_SMARTPRINT | PRINT_DELETE_AFTER | PRINT_DIRECT_PORT) +
         "\nPRINTERPORT=" + Path("port") + "\n");
    EXPECT_FALSE(SmartPrintOffered());
    // The words after ESC [4i belong to the screen alone, so they must be absent from the job file
    // checked below.
    Feed("\x1b[5ifirst sequence\r\n\x1b[4ion screen\r\n");
    Feed("\x1b[5isecond sequence\r\n\x1b[4i");
    std::string job = s->smartPrintFile;
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(JobFiles(), std::vector<std::string>{job});
    EXPECT_EQ(ReadFile(job), "first sequence\r\nsecond sequence\r\n");
    EXPECT_EQ(ReadFile(Path("port")), ""); // nothing printed yet
    EXPECT_TRUE(SmartPrintOffered());

    std::string label;
    // The hook is installed before the command is sent and acts on the dialog in the user's place.
    // It copies the label out first, because the click on Print may end the dialog.
    SetDialogHook([&](QDialog* d) {
        label = Control<QLabel>(d, "102")->text().toStdString();
        Control<QAbstractButton>(d, "1")->click(); // &Print
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SMARTPRINT_FILE, 0);
    EXPECT_EQ(label, job);
    EXPECT_EQ(ReadFile(Path("port")), "first sequence\r\nsecond sequence\r\n");
    EXPECT_FALSE(fs::exists(job));
    EXPECT_STREQ(s->smartPrintFile, "");
    EXPECT_FALSE(SmartPrintOffered());
    EXPECT_TRUE(boxes.empty());
}

// PRINT_DELETE_AFTER is not set here, so it is the Delete button that removes the file.
TEST_F(PrintJobTest, SmartPrintDeleteForgetsTheFile) {
    Open("TPOPTIONS=" + std::to_string(PRINT_SMARTPRINT) + "\n");
    Feed("\x1b[5ikept for later\r\n\x1b[4i");
    std::string job = s->smartPrintFile;
    ASSERT_TRUE(fs::exists(job));
    SetDialogHook([](QDialog* d) {
        // Delete empties the file label but leaves the dialog open, so the hook has to close it
        // with done(0) for the command to return.
        Control<QAbstractButton>(d, "4")->click(); // &Delete
        EXPECT_EQ(Control<QLabel>(d, "102")->text(), "");
        d->done(0);
    });
    SendMessage(hwnd, WM_COMMAND, CMD_SMARTPRINT_FILE, 0);
    EXPECT_FALSE(fs::exists(job));
    EXPECT_STREQ(s->smartPrintFile, "");
}

// The file has to exist, with its name in smartPrintFile, as soon as the job starts and before any
// byte is printed.
TEST_F(PrintJobTest, JobFilesAreNewAndTheUsersAlone) {
    Open("TPOPTIONS=" + std::to_string(PRINT_SMARTPRINT) + "\n");
    ASSERT_EQ(PrintJobStart(ctx), 1);
    struct stat st;
    ASSERT_EQ(stat(s->smartPrintFile, &st), 0);
    // The mask drops the file type bits from st_mode, leaving the permissions: read and write for
    // the owner and nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(fs::path(s->smartPrintFile).parent_path(), fs::path(dir_));
    EXPECT_EQ(fs::path(s->smartPrintFile).filename().string().rfind("prn", 0), 0u);
    PrintJobEnd(ctx, 0);
}

// Reads a FIFO to its end on a thread of its own, as a printer would.
struct FifoPrinter {
    // The FIFO is made before the thread starts, so it is there when the thread opens it. That
    // open blocks until a writer appears. The lambda uses this->path because the parameter of the
    // same name is not captured.
    explicit FifoPrinter(const std::string& path) : path(path) {
        mkfifo(path.c_str(), 0600);
        reader = std::thread([this] {
            int fd = open(this->path.c_str(), O_RDONLY);
            char buf[4096];
            ssize_t n;
            while (fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0)
                got.append(buf, std::size_t(n));
            if (fd >= 0) close(fd);
        });
    }
    ~FifoPrinter() { Finish(); }
    // Waits for the reader and returns what it collected; got may be read only after the join, as
    // the thread appends to it until then. A second call, such as the one from the destructor,
    // finds nothing to join and just returns the text.
    std::string Finish() {
        if (reader.joinable()) {
            // A writer that never came: open our own end so the reader ends.
            int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            // Closing this end at once gives the reader an end of file when no other writer is
            // left. O_NONBLOCK keeps the open from hanging if the reader has already gone.
            if (fd >= 0) close(fd);
            reader.join();
        }
        return got;
    }
    std::string path;
    std::string got;
    std::thread reader;
};

// The escape sequences and the control bytes 01 and 7F must reach the device as they were sent,
// without filtering or translation.
TEST_F(PrintJobTest, DirectPortPrintingWritesTheJobToTheDevice) {
    FifoPrinter printer(Path("lp0"));
    Open("TPOPTIONS=" + std::to_string(PRINT_DIRECT_PORT | PRINT_DELETE_AFTER) +
         "\nPRINTERPORT=" + Path("lp0") + "\n");
    // Wait until the printer side has the FIFO open for reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The literal is split after \x1b because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    Feed("\x1b[5i\x1b"
         "E\x1b(s0p12H bytes for the printer\r\n\x01\x7f\x1b[4i");
    EXPECT_EQ(printer.Finish(), "\x1b"
                                "E\x1b(s0p12H bytes for the printer\r\n\x01\x7f");
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(JobFiles().empty());
    EXPECT_EQ(ctx->emulator->logFile, nullptr);
}

// One port that cannot be opened for printing. The name in why also becomes the name of the test
// case.
struct RefusingPort {
    const char* why;
    const char* port; // under the test's directory; "." is the directory
    bool fifo;
};

class RefusingPorts : public PrintJobTest, public testing::WithParamInterface<RefusingPort> {};

// Although PRINT_DELETE_AFTER is set, a job that could not be printed must stay on disk, with
// smartPrintFile naming it. The time limit matters for the FIFO: an ordinary blocking open for
// writing would wait for a reader that never comes.
TEST_P(RefusingPorts, KeepTheJobAndDoNotWait) {
    const RefusingPort& c = GetParam();
    std::string port = Path(c.port);
    if (c.fifo) mkfifo(port.c_str(), 0600); // nobody reads it
    Open("TPOPTIONS=" + std::to_string(PRINT_DIRECT_PORT | PRINT_DELETE_AFTER) +
         "\nPRINTERPORT=" + port + "\n");
    auto start = std::chrono::steady_clock::now();
    Feed("\x1b[5ikeep me\r\n\x1b[4i");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(SawBox("Error opening printer!"));
    ASSERT_NE(s->smartPrintFile[0], '\0');
    EXPECT_EQ(ReadFile(s->smartPrintFile), "keep me\r\n");
}

// The missing device lies below a directory that does not exist, so opening it cannot simply
// create a file there. A directory cannot be opened for writing at all.
INSTANTIATE_TEST_SUITE_P(Table, RefusingPorts,
                         testing::Values(RefusingPort{"MissingDevice", "no/such/lp0", false},
                                         RefusingPort{"FifoWithoutPrinter", "lp0", true},
                                         RefusingPort{"Directory", ".", false}),
                         [](const auto& info) { return std::string(info.param.why); });

// The same command switches logging on and then off, and the menu check mark has to follow the
// emulator's logging flag both times.
TEST_F(PrintJobTest, PrinterLoggingSendsScrolledLinesAndEjectsAtTheEnd) {
    Touch(Path("port"));
    Open("PRINTERPORT=" + Path("port") + "\n");
    HMENU menu = static_cast<HMENU>(s->hMenu);
    SendMessage(hwnd, WM_COMMAND, CMD_PRINTER_LOGGING, 0);
    EXPECT_TRUE(GetMenuState(menu, CMD_PRINTER_LOGGING, MF_BYCOMMAND) & MF_CHECKED);
    ASSERT_EQ(ctx->emulator->logging, 1);
    std::string lines;
    for (int i = 0; i < 30; ++i)
        lines += "logged line " + std::to_string(i) + "\r\n";
    Feed(lines);
    SendMessage(hwnd, WM_COMMAND, CMD_PRINTER_LOGGING, 0);
    EXPECT_FALSE(GetMenuState(menu, CMD_PRINTER_LOGGING, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_EQ(ctx->emulator->logging, 0);
    std::string port = ReadFile(Path("port"));
    // Nothing may come before the first logged line, and the form feed must be the very last byte,
    // written when logging stops.
    EXPECT_EQ(port.rfind("logged line 0\r\n", 0), 0u) << port;
    EXPECT_NE(port.find("logged line 5\r\n"), std::string::npos);
    EXPECT_EQ(port.back(), '\f');
}

// Logging is off here, so the port must receive the form feed and nothing else, and logFile must
// be null afterwards.
TEST_F(PrintJobTest, EjectPageWritesOneFormFeed) {
    Touch(Path("port"));
    Open("PRINTERPORT=" + Path("port") + "\n");
    SendMessage(hwnd, WM_COMMAND, CMD_EJECT_PAGE, 0);
    EXPECT_EQ(ReadFile(Path("port")), "\f");
    EXPECT_EQ(ctx->emulator->logFile, nullptr);
}

TEST_F(PrintJobTest, PrintScreenSavesLineDrawingAsText) {
    Open("GC=2\nTPOPTIONS=2\nUSERPRINTFILE=" + Path("screen.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    // ESC (0 selects the line drawing set, in which l, q, k and x are corners and lines, and ESC
    // (B returns to ASCII. In the file the corners become +, the horizontal line - and the
    // vertical line |.
    Feed("\x1b[H\x1b[2J\x1b(0lqqk\x1b(B\r\n\x1b(0x\x1b(B  \x1b(0x\x1b(B box\r\n");
    SendMessage(hwnd, WM_COMMAND, CMD_PRINT_SCREEN, 0);
    std::string text = ReadFile(Path("screen.txt"));
    // The 18 characters are 6 for the top edge with its CR LF, 10 for the second row with its own,
    // and 2 for an empty third row. Blank cells at the end of a row are therefore not written.
    EXPECT_EQ(text.substr(0, 18), "+--+\r\n|  | box\r\n\r\n") << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), ctx->rows);
}

TEST_F(PrintJobTest, PrintHighlightedTakesTheSelectedCellsOfTheirRows) {
    Open("TPOPTIONS=2\nUSERPRINTFILE=" + Path("sel.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    Feed("\x1b[H\x1b[2Jfirst row\r\nsecond row\r\nthird row\r\n");
    // Marks columns 0 to 5 of row 1, counted from 0, which hold "second". Rows without a selected
    // cell must add no line, not even an empty one.
    for (int c = 0; c < 6; ++c)
        ctx->attrs[CellIndex(1, c)] |= ATTR_SELECTED;
    s->broadcastParam = 0;
    SendMessage(hwnd, WM_COMMAND, 17013, 0);
    EXPECT_EQ(ReadFile(Path("sel.txt")), "second\r\n");
}

// Here the menu opens and closes the job, so the fed text carries no printer sequences. printFile
// is non-null exactly between the two commands.
TEST_F(PrintJobTest, TransparentPrintingMenuOpensAndEndsAJob) {
    Open("TPOPTIONS=2\nUSERPRINTFILE=" + Path("user.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    SendMessage(hwnd, WM_COMMAND, CMD_TRANSPARENT_ON, 0);
    EXPECT_NE(s->printFile, nullptr);
    Feed("shown and printed\r\n");
    SendMessage(hwnd, WM_COMMAND, CMD_TRANSPARENT_OFF, 0);
    EXPECT_EQ(s->printFile, nullptr);
    EXPECT_EQ(ReadFile(Path("user.txt")), "shown and printed\r\n");
}

} // namespace

namespace {

TEST_F(PrintJobTest, TheFontChooserStoresFacePointsAndHeight) {
    Open("PRINTFONT=Lineprinter\nPRINTFONTHEIGHT=-13\n");
    std::string startFace;
    int startHeight = 0;
    // Stands in for the font dialog: it records the font offered at the start, puts in another one
    // and returns true as if the user had accepted it.
    SetFontChooserHook([&](LogFont* font, COLORREF*) {
        startFace = font->lfFaceName;
        startHeight = font->lfHeight;
        std::snprintf(font->lfFaceName, sizeof font->lfFaceName, "DejaVu Sans Mono");
        font->lfHeight = -16;
        return true;
    });
    PrintFontChoose(hwnd, ctx);
    // The hook refers to local variables of this test, so it must not stay installed after they
    // are gone.
    SetFontChooserHook(nullptr);
    EXPECT_EQ(startFace, "Lineprinter");
    EXPECT_EQ(startHeight, -13);
    std::string ini = ReadFile(SettingsPath());
    EXPECT_NE(ini.find("PRINTFONT=DejaVu Sans Mono\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("PRINTFONTHEIGHT=-16\n"), std::string::npos) << ini;
    // The point size is not in the settings at the start, so it has to come from the chosen
    // height: 16 pixels at 96 dots per inch are 16 * 72 / 96 = 12 points.
    EXPECT_NE(ini.find("PRINTFONTSIZE=12\n"), std::string::npos) << ini;
}

} // namespace

namespace {

TEST_F(PrintJobTest, PrintScrollBufferTakesTheLinesAboveTheScreenToo) {
    Open("TPOPTIONS=2\nUSERPRINTFILE=" + Path("scroll.txt") + "\nUSERPRINTFILE_TYPE=0\n");
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "history " + std::to_string(i) + "\r\n";
    Feed(lines);
    SendMessage(hwnd, WM_COMMAND, 17012, 0);
    std::string text = ReadFile(Path("scroll.txt"));
    EXPECT_EQ(text.rfind("history 0\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("history 39\r\n"), std::string::npos);
}

} // namespace
