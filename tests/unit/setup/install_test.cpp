// The installation driven through its dialogs: the target directory, the
// copies, the settings and library directories, the menu group, and every
// failure message.
#include "setup/backdrop.h"
#include "setup/copy_window.h"
#include "setup/progman.h"
#include "tests/unit/setup/setup_fixture.h"

#include "video/logo.h"

#include <QFileDialog>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class InstallTest : public SetupTest {
  protected:
    std::string program = std::string(3000, 'P') + "the program";
    void SetUp() override {
        SetupTest::SetUp();
        // The item without a comma must be skipped, and the two kelvane entries must both become
        // items, which leaves three for the group.
        WriteInf("ReplaceItem00=kelvane,Kelvane\nReplaceItem01=readme.txt,Read Me\n"
                 "ReplaceItem02=nocomma\nReplaceItem03=kelvane,Kelvane Again\n");
        // The list gives final names. Compress stores "kelvane" as "kelvane._", so the setup has
        // to find the compressed form itself, while readme.txt lies there uncompressed.
        Write(source + "setup.in", "[Files]\nD1  kelvane,1\nD1  readme.txt,1 !DECOMPRESS\n");
        Compress("kelvane", program);
        Write(source + "readme.txt", "read me\n");
    }
    void ContinueWith(const std::string& field) {
        // The field is captured by value because the handler runs later, inside Install, when the
        // argument no longer exists.
        Expect("INSTALLDIALOG", [field](QDialog* d) {
            SetField(d, "201", field);
            Click(d, "1");
        });
    }
    std::string Target() const { return home + "/kelvane/"; }
};

TEST_F(InstallTest, ProposedDirectoryInstallsInLowerCase) {
    std::string proposed;
    // The dialog proposes "Kelvane" with a capital, but pressing button 1 lower-cases the path, so
    // the files land in "kelvane".
    Expect("INSTALLDIALOG", [&](QDialog* d) {
        proposed = Label(d, "201");
        Click(d, "1");
    });
    ASSERT_TRUE(Install());
    EXPECT_EQ(proposed, home + "/Kelvane");
    EXPECT_EQ(Read(Target() + "kelvane"), program) << "expanded from kelvane._";
    EXPECT_EQ(Read(Target() + "readme.txt"), "read me\n") << "copied as it is";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Kelvane Setup is complete!");
    EXPECT_EQ(boxes.back().caption, "Kelvane Setup");
    EXPECT_EQ(boxes.size(), 1u) << boxes.front().text;
    EXPECT_TRUE(unexpected.empty());
}

TEST_F(InstallTest, TypedDirectoryIsLowerCasedWithATrailingSeparator) {
    ContinueWith(root + "/Other/Place");
    ASSERT_TRUE(Install());
    EXPECT_EQ(Read(root + "/other/place/kelvane"), program);
    // The group's items point into the directory as installed.
    std::string entry = Read(paths.menus.applications + "/kelvane-Kelvane-1.desktop");
    EXPECT_NE(entry.find("Exec=\"" + root + "/other/place/kelvane\""), std::string::npos) << entry;
}

TEST_F(InstallTest, ClosingTheDialogKeepsTheFieldAsTyped) {
    Expect("INSTALLDIALOG", [this](QDialog* d) {
        SetField(d, "201", root + "/Typed");
        // Closing the window does not cancel the installation. It goes on with the typed path,
        // without the lower-casing that button 1 brings.
        d->close();
    });
    ASSERT_TRUE(Install());
    EXPECT_EQ(Read(root + "/Typed/kelvane"), program);
    EXPECT_FALSE(Exists(root + "/typed"));
}

TEST_F(InstallTest, ExitEndsWithoutAnyMessage) {
    Expect("INSTALLDIALOG", [](QDialog* d) { Click(d, "2"); });
    EXPECT_FALSE(Install());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(Exists(Target()));
}

TEST_F(InstallTest, BrowseToHomeGivesTheProductDirectoryThere) {
    std::string field;
    Expect("INSTALLDIALOG", [&](QDialog* d) {
        // The click opens the file dialog and returns when that has been answered, so the field
        // read on the next line already holds the chosen directory.
        Click(d, "101");
        field = Label(d, "201");
        Click(d, "1");
    });
    Expect("FILEOPEN", [this](QDialog* d) {
        auto* chooser = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle().toStdString(), "Install Directory");
        // Only the home directory is chosen; the setup appends the product directory and the
        // separator to it.
        chooser->setDirectory(QString::fromStdString(home));
        d->accept();
    });
    ASSERT_TRUE(Install());
    EXPECT_EQ(field, home + "/kelvane/");
    EXPECT_EQ(Read(Target() + "kelvane"), program);
}

TEST_F(InstallTest, RelativeTargetIsRefused) {
    // A relative path would depend on the directory the setup was started from. It is refused
    // before anything is copied, under a caption other than the one used for completion.
    ContinueWith("kelvane");
    EXPECT_FALSE(Install());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannt create kelvane"});
    EXPECT_EQ(boxes[0].caption, "Kelvane");
}

TEST_F(InstallTest, FailuresBeforeTheCopyEndTheInstallation) {
    // Both members are functions because the source path is set anew by SetUp in each round; a
    // message built along with the table would hold the old path.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<std::string()> message;
    } cases[] = {
        {"no list", [this] { std::filesystem::remove(source + "setup.in"); },
         [this] { return "Error opening file <" + source + "setup.in>"; }},
        {"list unreadable",
         [this] {
             std::filesystem::remove(source + "setup.in");
             // A directory can be opened for reading but not read, which separates the "reading"
             // message from the "opening" one.
             std::filesystem::create_directory(source + "setup.in");
         },
         [this] { return "Error reading file <" + source + "setup.in>"; }},
        {"file missing", [this] { std::filesystem::remove(source + "readme.txt"); },
         [this] { return "Cannot read file: " + source + "readme.txt"; }},
    };
    for (Case& c : cases) {
        SetUp();
        c.spoil();
        ContinueWith(Target());
        EXPECT_FALSE(Install()) << c.what;
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message()}) << c.what;
        EXPECT_FALSE(Exists(Target() + "kelvane")) << c.what;
        TearDown();
    }
    // The last round has already torn everything down, so this gives the framework's own TearDown
    // something to work on.
    SetUp();
}

TEST_F(InstallTest, TruncatedCompressedFileIsSkippedWithItsMessage) {
    std::string stored = Read(source + "kelvane._");
    Write(source + "kelvane._", stored.substr(0, stored.size() - 40));
    ContinueWith(Target());
    ASSERT_TRUE(Install());
    // A damaged file costs a message and is left out, but the installation still counts as
    // successful and ends with the completion box.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Error (-3) writing file " + Target() + "kelvane or disk full");
    EXPECT_EQ(boxes[0].caption, "Kelvane");
    EXPECT_EQ(boxes[1].text, "Kelvane Setup is complete!");
    EXPECT_FALSE(Exists(Target() + "kelvane"));
    EXPECT_EQ(Read(Target() + "readme.txt"), "read me\n") << "the copy goes on";
}

TEST_F(InstallTest, UnwritableTargetFileIsReported) {
    // A directory takes the file's name, and the entry inside keeps it from being removed or
    // replaced as an empty one. The -4 in the message is LZERROR_WRITE.
    std::filesystem::create_directories(Target() + "readme.txt/blocked");
    ContinueWith(Target());
    ASSERT_TRUE(Install());
    EXPECT_EQ(Texts()[0], "Error (-4) writing file " + Target() + "readme.txt or disk full");
}

TEST_F(InstallTest, SystemFileIsReplacedOnlyOnYes) {
    WriteInf("IniFile00=kelvane.ini\n[WindowsSystem]\nWindowsFile00=libzel.s_,libzel.so\n"
             "WindowsFile01=nocomma\n");
    Compress("libzel.so", "the new library");
    Write(source + "kelvane.ini", "[TERM]\nFastScroll=1\n");
    std::string system = home + "/.local/lib/kelvane/libzel.so";
    Write(system, "the old library");
    Write(home + "/.config/kelvane/kelvane.ini", "[TERM]\nmine=1\n");

    // No comes first so that the old library is still there for the Yes round.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        ContinueWith(Target());
        std::string asked;
        // The settings file exists too and is kept.
        Expect("ASKEXISTDIALOG", [](QDialog* d) { Click(d, "7"); });
        Expect("ASKEXISTDIALOG", [&asked, yes](QDialog* d) {
            asked = Label(d, "400");
            EXPECT_FALSE(Label(d, "403").empty());
            EXPECT_FALSE(Label(d, "404").empty()) << "the source file's date";
            Click(d, yes ? "6" : "7");
        });
        ASSERT_TRUE(Install());
        EXPECT_EQ(asked, system);
        EXPECT_EQ(Read(system), yes ? "the new library" : "the old library");
        EXPECT_EQ(Read(home + "/.config/kelvane/kelvane.ini"), "[TERM]\nmine=1\n");
        EXPECT_EQ(boxes.size(), 1u) << boxes.front().text;
        boxes.clear();
    }
}

TEST_F(InstallTest, ExtraFilesGoWhereNoneExistsWithoutAsking) {
    // Settings files and the [Windows] section go to .config/kelvane, the [WindowsSystem] section
    // to .local/lib/kelvane. The second name of a pair is the target: modems.src arrives as
    // modems.ini, and a/b.txt gets its subdirectory. A name that climbs out with ".." must not
    // produce a file.
    WriteInf(
        "IniFile00=kelvane.ini\nIniFile01=../escape.ini\n[Windows]\n"
        "WindowsFile00=modems.src,modems.ini\n[WindowsSystem]\nWindowsFile00=readme.txt,a/b.txt\n");
    Write(source + "kelvane.ini", "[TERM]\n");
    Write(source + "modems.src", "[Modems]\n");
    ContinueWith(Target());
    ASSERT_TRUE(Install());
    EXPECT_EQ(Read(home + "/.config/kelvane/kelvane.ini"), "[TERM]\n");
    EXPECT_EQ(Read(home + "/.config/kelvane/modems.ini"), "[Modems]\n");
    EXPECT_EQ(Read(home + "/.local/lib/kelvane/a/b.txt"), "read me\n");
    EXPECT_FALSE(Exists(home + "/.config/escape.ini"));
    // A question about an existing file would have opened a dialog that nothing here expects, so
    // an empty list proves that none was asked.
    EXPECT_TRUE(unexpected.empty());
}

TEST_F(InstallTest, GroupHasItsItemsOnceAfterAReinstall) {
    for (int run = 0; run < 2; ++run) {
        ContinueWith(Target());
        ASSERT_TRUE(Install());
    }
    std::vector<std::string> items = GroupItemFiles(paths.menus, "Kelvane");
    ASSERT_EQ(items.size(), 3u) << "an item without a comma is skipped, none doubled";
    // Items stand 85 apart starting at 30: 30, 30 + 85 = 115, 115 + 85 = 200.
    int x[] = {30, 115, 200};
    for (size_t i = 0; i < 3; ++i) {
        std::string entry = Read(paths.menus.applications + "/" + items[i]);
        EXPECT_NE(entry.find("X-Kelvane-Position=" + std::to_string(x[i]) + ",0\n"),
                  std::string::npos)
            << entry;
    }
    EXPECT_EQ(items[0], "kelvane-Kelvane-1.desktop") << "the old group was deleted first";
    EXPECT_EQ(Texts(), std::vector<std::string>(2, "Kelvane Setup is complete!"));
}

TEST_F(InstallTest, MenuFailuresAreReportedAndTheSetupEnds) {
    // A regular file in the middle of the menu path makes the directory impossible to create. The
    // files are already installed by then, so the failure is reported in two boxes and the setup
    // still completes.
    Write(root + "/blocker", "x");
    paths.menus.menus = root + "/blocker/menus";
    ContinueWith(Target());
    ASSERT_TRUE(Install());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot make a DDE link to PROGMAN",
                                                 "Cannot add Kelvane to desktop",
                                                 "Kelvane Setup is complete!"}));
}

TEST_F(InstallTest, FailingTransactionIsNamed) {
    std::string inf = Read(paths.infFile);
    // "AddGroup=Kelvane" is 16 characters long, so exactly this entry loses its group name. If the
    // text were not found, replace would throw instead of leaving the file as it was.
    Write(paths.infFile, inf.replace(inf.find("AddGroup=Kelvane"), 16, "AddGroup="));
    ContinueWith(Target());
    ASSERT_TRUE(Install());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Error=4009 on transaction [CreateGroup()]",
                                                 "Cannot add Kelvane to desktop",
                                                 "Kelvane Setup is complete!"}));
}

TEST(SetupCopyWindow, BarFillsWithTheCopiedShare) {
    // The full bar is 300 pixels: 50 of 100 gives 150, and more than the total stays at 300. A
    // total of 0 counts as finished and must not divide by zero. The last pair would overflow 64
    // bits if the count were multiplied by 300 first.
    const std::tuple<std::uint64_t, std::uint64_t, int> cases[] = {
        {0, 100, 0},     {50, 100, 150}, {100, 100, 300},
        {150, 100, 300}, {0, 0, 300},    {1ull << 62, 1ull << 63, 150}};
    for (auto [copied, total, width] : cases)
        EXPECT_EQ(CopyWindow::BarWidth(copied, total), width) << copied << "/" << total;

    CopyWindow window("Kelvane", 100);
    window.setCopied(50);
    QImage image = window.grab().toImage();
    EXPECT_EQ(image.size(), QSize(400, 140));
    // With half copied, 150 of the 300 pixels are navy. The first sample lies in that part, the
    // second in the white rest, the third on the grey window around the bar.
    EXPECT_EQ(image.pixelColor(60, 100), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(300, 100), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(192, 192, 192));
}

// A 4 x 2 bitmap, 24 bits a pixel, all red.
std::string redBitmap() {
    // Writes the low n bytes, lowest first. Bytes past the fourth are plain zeros, since shifting
    // a 32-bit value that far is undefined; the 16-byte filler relies on this.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += i < 4 ? char((v >> (8 * i)) & 0xff) : '\0';
        return s;
    };
    std::string pixels;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 4; ++col)
            pixels += std::string("\x00\x00\xff", 3);
    // The headers take 14 + 40 = 54 bytes, so the pixels start there and the file is 54 + 24 = 78
    // bytes long. A row is 4 * 3 = 12 bytes, already a multiple of four, so no padding is needed.
    return "BM" + le(54 + uint32_t(pixels.size()), 4) + le(0, 4) + le(54, 4) + le(40, 4) +
           le(4, 4) + le(2, 4) + le(1, 2) + le(24, 2) + le(0, 4) + le(uint32_t(pixels.size()), 4) +
           le(0, 16) + pixels;
}

TEST_F(SetupTest, BackdropIsNavyWithThePictureCentred) {
    QImage image(200, 100, QImage::Format_RGB32);
    // A null bitmap is allowed and leaves the plain navy ground.
    PaintBackdrop(&image, nullptr);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(199, 99), QColor(0, 0, 128));

    Write(source + "setup.bmp", redBitmap());
    LogoBitmap* bitmap = ReadLogoBitmapFile((source + "setup.bmp").c_str());
    ASSERT_NE(bitmap, nullptr);
    PaintBackdrop(&image, bitmap);
    FreeLogoBitmap(bitmap);
    // The picture is centred across but not down: (200 - 4) / 2 = 98, so it covers columns 98 to
    // 101, while its two rows are 30 and 31. The navy samples lie directly outside its left, top
    // and bottom edges.
    EXPECT_EQ(image.pixelColor(98, 30), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(101, 31), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(97, 30), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(98, 29), QColor(0, 0, 128));
    EXPECT_EQ(image.pixelColor(98, 32), QColor(0, 0, 128));

    // A missing picture file is no error; the backdrop simply has none.
    Backdrop without("Setup", (source + "missing.bmp").c_str());
    EXPECT_FALSE(without.hasPicture());
}

} // namespace
