/*
 * Gives each setup test its own directory tree below /tmp and plays the user for the dialogs that
 * open while the setup runs. SetUp points HOME and the setup's paths into that tree and hooks the
 * message boxes, which are recorded in boxes and answered with OK. Expect queues answers; Install
 * and RunWholeSetup then block in the setup while a 10 ms timer calls Poll, which compares the
 * open dialog with the front of the queue. An answer must be queued before its dialog opens, and
 * answers left over at the end fail the test.
 */
#include "tests/unit/setup/setup_fixture.h"

#include "platform/atomic_file.h"
#include "platform/process.h"
#include "setup/file_list.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>

void SetupTest::SetUp() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kelvane-setup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    home = root + "/home";
    // Ends in a slash because file names are appended to it directly.
    source = root + "/dist/";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(source);
    // The environment has to be ready before DefaultSetupPaths, which is handed only the source
    // directory: the menu places come from HOME and the XDG variables.
    setenv("HOME", home.c_str(), 1);
    unsetenv("KELVANE_WINDOWS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    boxes.clear();
    unexpected.clear();
    paths = DefaultSetupPaths(source);
    paths.infFile = source + "setup.inf";
    paths.bitmapFile = source + "setup.bmp";
    SetMessageBoxHook([this](const MessageBoxRecord& r) {
        boxes.push_back(r);
        return IDOK;
    });
}

void SetupTest::TearDown() {
    // The hook from SetUp holds this, so it is replaced before the fixture goes away.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// Makes missing parent directories first. The mode is set with chmod on the finished file, so the
// umask has no say in it.
void SetupTest::Write(const std::string& path, const std::string& contents, int mode) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), contents, false));
    ::chmod(path.c_str(), mode_t(mode));
}

std::string SetupTest::Read(const std::string& path) {
    std::string s;
    ReadWholeFile(path.c_str(), &s);
    return s;
}

bool SetupTest::Exists(const std::string& path) {
    struct stat st;
    // lstat doesn't follow links, so a link counts as existing even when its target is gone.
    return ::lstat(path.c_str(), &st) == 0;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args) {
    int pid = 0, status = -1;
    if (!StartProcess(program.c_str(), args, 0, &pid)) return -1;
    return WaitForProcess(pid, -1, &status) == 1 ? status : -1;
}

void SetupTest::Compress(const std::string& name, const std::string& contents) {
    // The plain copy stays outside the distribution, where the setup would otherwise find it next
    // to the stored one. For kelvane.exe the packer reads plain/kelvane.exe and writes
    // dist/kelvane.ex_.
    std::string plain = root + "/plain/" + name;
    Write(plain, contents, 0755);
    std::string stored = source + CompressedName(name);
    std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
    ASSERT_EQ(RunProgram(KELVANE_SZDD_PACK, {plain, stored}), 0);
}

void SetupTest::WriteInf(const std::string& extra) {
    // The text ends in [Program], so keys at the start of extra belong to that section until extra
    // opens another.
    Write(paths.infFile, "[Main Window]\nWindowTitle=Kelvane Setup\nHeaderText=Kelvane\n"
                         "Version=Kelvane 0.1\nCaption=The terminal client\n"
                         "[Program]\nDirectoryPrompt=Kelvane\nAddGroup=Kelvane\n" +
                             extra);
}

void SetupTest::Expect(const char* dialog, Drive drive) {
    expected_.emplace_back(dialog, std::move(drive));
}

void SetupTest::Poll() {
    auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // A dialog stays open over many ticks; the property marks it as handled so that it is driven
    // once.
    if (!d || !d->isVisible() || d->property("driven").toBool()) return;
    d->setProperty("driven", true);
    // A dialog out of turn is noted and rejected, since leaving it open would block the run for
    // good. The queue is left as it was.
    if (expected_.empty() || expected_.front().first != d->objectName().toStdString()) {
        unexpected.push_back(d->objectName().toStdString());
        d->reject();
        return;
    }
    Drive drive = std::move(expected_.front().second);
    expected_.pop_front();
    // Driven from a timer of its own: a dialog the drive opens in turn
    // needs this poll to keep running, and a timer never fires inside
    // its own handler.
    QTimer::singleShot(0, d, [d, drive] { drive(d); });
}

bool SetupTest::Install() {
    SetupInfo info{};
    ReadSetupInfo(paths.infFile.c_str(), &info);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start(10);
    // Doesn't return until the installation is over; the timer fires from the event loops that run
    // inside it.
    bool done = RunInstallation(paths, info, nullptr);
    timer.stop();
    EXPECT_TRUE(expected_.empty()) << expected_.size() << " dialogs never came";
    // Leftovers are dropped after being reported, so they can't be taken for answers in a second
    // run.
    expected_.clear();
    return done;
}

void SetupTest::RunWholeSetup() {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start(10);
    RunSetup(paths);
    timer.stop();
    EXPECT_TRUE(expected_.empty()) << expected_.size() << " dialogs never came";
    expected_.clear();
}

void SetupTest::Click(QDialog* d, const char* id) {
    auto* b = d->findChild<QAbstractButton*>(id);
    // A failed assertion leaves only this helper; the drive that called it carries on.
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

void SetupTest::SetField(QDialog* d, const char* id, const std::string& text) {
    auto* e = d->findChild<QLineEdit*>(id);
    ASSERT_NE(e, nullptr) << id;
    e->setText(QString::fromStdString(text));
}

std::string SetupTest::Label(QDialog* d, const char* id) {
    if (auto* l = d->findChild<QLabel*>(id)) return l->text().toStdString();
    if (auto* e = d->findChild<QLineEdit*>(id)) return e->text().toStdString();
    // Naming the missing control in the result makes the caller's comparison fail with a readable
    // message.
    return "<no control " + std::string(id) + ">";
}

std::vector<std::string> SetupTest::Texts() const {
    std::vector<std::string> t;
    for (const MessageBoxRecord& r : boxes)
        t.push_back(r.text);
    return t;
}
