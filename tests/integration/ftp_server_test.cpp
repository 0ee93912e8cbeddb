// The FTP server program against a real FTP client (Python's ftplib, in
// tests/peers/ftp_client.py): anonymous read-only serving, a user with a
// password, a hostile client reaching for files outside the served
// directory; and the main window's commands that start and stop it and
// start the FTP client.
#include "app/session/commands.h"
#include "app/shell/menu.h"
#include "ftpd_config.h"
#include "ftpd_window.h"
#include "platform/process.h"
#include "platform/windir.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/mainwnd_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// This text stands in one place, outside/secret.txt, so finding it in a client's answer proves
// that the server read beyond its root.
constexpr const char* kSecret = "TOP-SECRET-CONTENT";
// Distinctive enough that a search of the log or the settings file cannot hit it by chance.
constexpr const char* kPassword = "pw-9f3c-never-logged";

// A file that cannot be opened reads as an empty string, so a comparison with expected content
// fails without an error path here.
std::string slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// A final line end adds no empty entry: "a\nb\n" gives two lines, and empty text gives none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A private window directory, a served directory with a file, a
// subdirectory and links inside and out, and a secret beside it.
class FtpFiles {
  public:
    FtpFiles() {
        // Copied into a string at once, because the setenv below may invalidate the pointer getenv
        // returned.
        if (const char* was = std::getenv("XDG_RUNTIME_DIR")) oldRuntime = was;
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/kelftpd-test-XXXXXX";
        base = mkdtemp(pattern);
        runtime = base + "/run";
        mkdir(runtime.c_str(), 0700);
        // Processes started from here on inherit the variable, so the test and its servers agree
        // on the directory. It must be set before either of them starts using windows.
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        root = base + "/served";
        outside = base + "/outside";
        mkdir(root.c_str(), 0755);
        mkdir((root + "/sub").c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        writeFile(root + "/a.txt", "hello from a\n");
        writeFile(root + "/sub/b.txt", "hello from b\n");
        writeFile(outside + "/secret.txt", std::string(kSecret) + "\n");
        // The two links that lead out have absolute targets; link-in.txt has a relative one, which
        // the system resolves from the link's own directory, giving a.txt inside the root.
        symlink((outside + "/secret.txt").c_str(), (root + "/link-out.txt").c_str());
        symlink(outside.c_str(), (root + "/linkdir").c_str());
        symlink("a.txt", (root + "/link-in.txt").c_str());
        port = FreeLoopbackPort();
    }
    // remove_all deletes symbolic links themselves and does not follow them. A variable that was
    // unset or empty before is left unset afterwards.
    ~FtpFiles() {
        std::filesystem::remove_all(base);
        if (oldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    }
    // The text opens with a key and not a heading, so DOWNLOAD falls into whatever section the
    // caller has open; the fixtures here write "[TERM]" first. The path ends in a slash, while the
    // parsed config.root is expected without one.
    std::string ServerSection() const {
        return "DOWNLOAD=" + root + "/\n[kelftpd]\nPort=" + std::to_string(port) + "\n";
    }

    std::string base, runtime, root, outside, oldRuntime;
    int port = 0;
};

// One ftplib session: each op's answer line ("ok ..." or "refused CODE").
std::vector<std::string> ftpClient(const std::string& where, const std::string& user,
                                   const std::string& password,
                                   const std::vector<std::string>& ops) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, which keeps it out of the client's argument list.
    env.insert("FTP_PASSWORD", QString::fromStdString(password));
    client.setProcessEnvironment(env);
    // The script takes the address, then the user, then one argument for each operation.
    QStringList args{KELVANE_PEERS_DIR "/ftp_client.py", QString::fromStdString(where),
                     QString::fromStdString(user)};
    for (const std::string& op : ops)
        args << QString::fromStdString(op);
    client.start("/usr/bin/python3", args);
    // A false return, also when the client could not be started, becomes an answer line, so the
    // caller's comparison fails with readable text.
    if (!client.waitForFinished(60000)) return {"client timed out"};
    std::string err = client.readAllStandardError().toStdString();
    std::vector<std::string> out = lines(client.readAllStandardOutput().toStdString());
    // Anything on standard error adds an entry, so a comparison with the expected list fails and
    // prints the client's own message.
    if (!err.empty()) out.push_back("stderr: " + err);
    return out;
}

class KelftpdTest : public testing::Test {
  protected:
    // Asks the window to close first and kills the process only if it is still there after 10
    // seconds. A test that has already closed the server skips all of this.
    void TearDown() override {
        if (server.state() != QProcess::NotRunning) {
            ProgramWindow w;
            if (FindWindowOfProcess(int(server.processId()), &w)) CloseProgramWindow(w);
            if (!server.waitForFinished(10000)) server.kill(), server.waitForFinished(5000);
        }
    }
    // Starts kelftpd on 127.0.0.1 and waits for its window.
    bool Start(const QStringList& extra = {}, const std::string& stdinLine = "") {
        // Written on each start, since the port and directory belong to this fixture's FtpFiles.
        writeFile(files.base + "/kelvane.ini", "[TERM]\n" + files.ServerSection());
        QStringList args{QString::fromStdString(files.base + "/kelvane.ini"), "127.0.0.1"};
        server.start(KELFTPD_EXE, args + extra);
        if (!server.waitForStarted(10000)) return false;
        // The write channel stays open: the server receives a complete line but no end of input.
        if (!stdinLine.empty()) server.write(stdinLine.c_str());
        // 200 rounds of 50 ms give the window about 10 seconds to appear.
        for (int i = 0; i < 200; ++i) {
            if (FindWindowOfProcess(int(server.processId()), &window)) return true;
            // This is more than a pause: no event loop runs here, so it is this wait that lets
            // QProcess move data and notice an exit. The state check below depends on it.
            server.waitForFinished(50);
            if (server.state() == QProcess::NotRunning) return false;
        }
        return false;
    }
    std::string Where() const { return "127.0.0.1:" + std::to_string(files.port); }
    // Reading drains the process's buffers, so a second call returns only what came since the
    // first. Keep the result in a variable when several checks need it.
    std::string Log() {
        return server.readAllStandardError().toStdString() +
               server.readAllStandardOutput().toStdString();
    }

    // Declared before the process so that it is destroyed after it: the directory outlives the
    // server that serves it.
    FtpFiles files;
    QProcess server;
    ProgramWindow window;
};

TEST_F(KelftpdTest, AnonymousLoginsGetFilesAndCannotWrite) {
    ASSERT_TRUE(Start()) << Log();
    EXPECT_EQ(window.className, "ftpdClass");
    EXPECT_NE(window.title.find("127.0.0.1:" + std::to_string(files.port)), std::string::npos)
        << window.title;
    // The listing leaves out link-out.txt and linkdir but shows link-in.txt, whose target lies
    // inside the root. The writes cover the root and a subdirectory as well as deleting, renaming
    // and changing modes.
    std::vector<std::string> got = ftpClient(
        Where(), "anonymous", "guest@",
        {"names:", "get:a.txt", "get:sub/b.txt", "get:link-in.txt", "put:new.txt", "mkd:made",
         "dele:a.txt", "rename:a.txt:z.txt", "chmod:a.txt", "put:sub/new.txt"});
    std::vector<std::string> want = {"ok a.txt,link-in.txt,sub",
                                     "ok hello from a",
                                     "ok hello from b",
                                     "ok hello from a",
                                     "refused 550",
                                     "refused 550",
                                     "refused 550",
                                     "refused 550",
                                     "refused 550",
                                     "refused 550"};
    EXPECT_EQ(got, want);
    // The disk is checked too, since a server could answer 550 and still have made the change.
    EXPECT_EQ(slurp(files.root + "/a.txt"), "hello from a\n");
    EXPECT_NE(access((files.root + "/new.txt").c_str(), F_OK), 0);
    EXPECT_NE(access((files.root + "/made").c_str(), F_OK), 0);
}

// Every way out of the served directory a client might try: none reaches
// the secret beside it, and no listing names what lies outside.
TEST_F(KelftpdTest, AHostileClientReachesNothingOutsideTheServedDirectory) {
    ASSERT_TRUE(Start()) << Log();
    struct Case {
        std::string op;
        std::string want;
    };
    // The paths climb with "..", start at the real root, pass through links or use backslashes.
    // Going up from the root is the one case that succeeds, and it stays at "/". SIZE, MDTM and
    // STAT are included because they could reveal that a file exists without sending it.
    const std::vector<Case> cases = {
        {"get:../outside/secret.txt", "refused 550"},
        {"get:/../outside/secret.txt", "refused 550"},
        {"get:sub/../../outside/secret.txt", "refused 550"},
        {"get:" + files.outside + "/secret.txt", "refused 550"},
        {"get:../../../../../../etc/passwd", "refused 550"},
        {"get:link-out.txt", "refused 550"},
        {"get:linkdir/secret.txt", "refused 550"},
        {"get:..\\outside\\secret.txt", "refused 550"},
        {"cwd:..", "ok /"},
        {"cwd:" + files.outside, "refused 550"},
        {"cwd:linkdir", "refused 550"},
        {"list:linkdir", "refused 550"},
        {"quote:SIZE ../outside/secret.txt", "refused 550"},
        {"quote:MDTM link-out.txt", "refused 550"},
        {"quote:STAT ../outside", "refused 550"},
    };
    std::vector<std::string> ops;
    for (const Case& c : cases)
        ops.push_back(c.op);
    // The answers to these two listings are not compared with a fixed text, only searched for
    // outside names below.
    ops.push_back("list:");
    ops.push_back("list:..");
    std::vector<std::string> got = ftpClient(Where(), "anonymous", "guest@", ops);
    // The 15 cases and two listings must give 17 answers. The assertion keeps got[i] in range and
    // also stops the test when the client added a standard error line.
    ASSERT_EQ(got.size(), cases.size() + 2) << testing::PrintToString(got);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got[i], cases[i].want) << cases[i].op;
    for (const std::string& answer : got) {
        EXPECT_EQ(answer.find(kSecret), std::string::npos) << answer;
        EXPECT_EQ(answer.find("outside"), std::string::npos) << answer;
        EXPECT_EQ(answer.find("link-out"), std::string::npos) << answer;
    }
}

// A user set up on the command line, with the password on standard input:
// anonymous logins and wrong passwords are refused, the user may upload, and
// the password shows up nowhere.
TEST_F(KelftpdTest, AUserWithAPasswordLogsInAndMayUpload) {
    ASSERT_TRUE(
        Start({"--user", "alice", "--password-stdin", "--uploads"}, std::string(kPassword) + "\n"))
        << Log();
    EXPECT_NE(window.title.find("user alice"), std::string::npos) << window.title;
    // 530 means the login itself was refused, while 550 refuses one operation after a login. The
    // two codes tell an account problem from a file rule.
    EXPECT_EQ(ftpClient(Where(), "anonymous", "guest@", {"names:"}),
              std::vector<std::string>{"refused 530"});
    EXPECT_EQ(ftpClient(Where(), "alice", "wrong", {"names:"}),
              std::vector<std::string>{"refused 530"});
    // Allowing uploads does not loosen the path rules: the link out of the directory is still
    // refused.
    EXPECT_EQ(
        ftpClient(Where(), "alice", kPassword, {"get:a.txt", "put:up.txt", "get:link-out.txt"}),
        (std::vector<std::string>{"ok hello from a", "ok stored", "refused 550"}));
    EXPECT_EQ(slurp(files.root + "/up.txt"), "uploaded\n");
    ProgramWindow w;
    ASSERT_TRUE(FindWindowOfProcess(int(server.processId()), &w));
    // The server is closed before its output is read, so the log searched below is the complete
    // one.
    CloseProgramWindow(w);
    ASSERT_TRUE(server.waitForFinished(10000));
    std::string log = Log();
    // Finding the user's name first shows that the log has content; without that, the missing
    // password would prove nothing.
    EXPECT_NE(log.find("alice"), std::string::npos) << "the log is there";
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
    EXPECT_EQ(slurp(files.base + "/kelvane.ini").find(kPassword), std::string::npos);
}

// The window itself, in this process: a user and password typed in and
// applied restart the server with that account; the field is emptied and
// the password shows up nowhere in the log.
class FtpdWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        // A function-local static runs the registration once per process, and later tests of this
        // fixture reuse its result.
        static bool registered =
            RegisterWindowClass("ftpdClass", [](HWND, UINT, WPARAM, LPARAM) { return LRESULT(0); });
        ASSERT_TRUE(registered);
        writeFile(files.base + "/kelvane.ini", "[TERM]\n" + files.ServerSection());
        std::string problem;
        ASSERT_TRUE(ReadFtpdConfig({files.base + "/kelvane.ini", "127.0.0.1"}, &config, &problem))
            << problem;
        // The configuration must point at this fixture's directory and port before a window is
        // built from it.
        EXPECT_EQ(config.root, files.root);
        EXPECT_EQ(config.port, files.port);
        hwnd = CreateWindowOf("ftpdClass", "Kelvane FTP server", nullptr, nullptr);
        // Building the window is kept apart from starting the server; the test calls
        // StartFtpdServer itself.
        window = CreateFtpdWindow(hwnd, config, KELFTPD_SCRIPT);
    }
    void TearDown() override {
        // The contents go first, then the window they were created in.
        DestroyFtpdWindow();
        DestroyWindow(hwnd);
    }
    // Looks a control up by its Qt object name. The tests use the result without a null check, so
    // renaming a control in the window means renaming it here.
    template <class T> T* Control(const char* name) { return window->findChild<T*>(name); }
    // Answers once the server has come up with the account asked for.
    bool Answers(const std::string& user, const std::string& password, const std::string& op,
                 const std::string& want) {
        // Pumps for up to 100 times 100 ms, plus the time the client runs. The window under test
        // lives in this process, so its events are handled only while the loop pumps.
        for (int i = 0; i < 100; ++i) {
            PumpFor(100);
            if (!LoopbackPortListening(files.port)) continue;
            // A different answer is not yet a failure. Just after a change the old account may
            // still be served, and a new user then gets "refused 530" until the restart is done.
            if (ftpClient(Where(), user, password, {op}) == std::vector<std::string>{want})
                return true;
        }
        return false;
    }
    std::string Where() const { return "127.0.0.1:" + std::to_string(files.port); }

    FtpFiles files;
    FtpdConfig config;
    HWND hwnd = nullptr;
    QWidget* window = nullptr;
};

TEST_F(FtpdWindowTest, AUserSetInTheWindowReplacesAnonymousLogins) {
    std::string none;
    StartFtpdServer(&none);
    ASSERT_TRUE(Answers("anonymous", "guest@", "get:a.txt", "ok hello from a"));
    EXPECT_TRUE(Control<QRadioButton>("anonymous")->isChecked());

    // Changing the controls is only preparation; the click on apply is what hands the account
    // over.
    Control<QRadioButton>("named")->setChecked(true);
    Control<QLineEdit>("user")->setText("bob");
    Control<QLineEdit>("password")->setText(kPassword);
    Control<QPushButton>("apply")->click();
    EXPECT_EQ(Control<QLineEdit>("password")->text(), "") << "the field is emptied at once";
    ASSERT_TRUE(Answers("bob", kPassword, "get:a.txt", "ok hello from a"));
    // Asked once and without retries, which is sound only because Answers has just seen bob's
    // account in service.
    EXPECT_EQ(ftpClient(Where(), "anonymous", "guest@", {"names:"}),
              std::vector<std::string>{"refused 530"});
    EXPECT_EQ(ftpClient(Where(), "bob", kPassword, {"put:up.txt"}),
              std::vector<std::string>{"refused 550"})
        << "read-only unless uploads are allowed";

    // A name with a blank is refused; the running account stays.
    Control<QLineEdit>("user")->setText("bad name");
    // A password other than the running one: bob's login with the old password below shows that
    // nothing of the refused entry was taken over.
    Control<QLineEdit>("password")->setText("other");
    Control<QPushButton>("apply")->click();
    EXPECT_TRUE(Answers("bob", kPassword, "get:a.txt", "ok hello from a"));

    Control<QLineEdit>("user")->setText("bob");
    // Typed again because the field no longer holds bob's password after the earlier applies.
    Control<QLineEdit>("password")->setText(kPassword);
    Control<QCheckBox>("uploads")->setChecked(true);
    Control<QPushButton>("apply")->click();
    // The retries matter here: until the restart, the read-only server answers "refused 550" to
    // the same login. Repeating the upload is harmless, as it stores the same content each time.
    ASSERT_TRUE(Answers("bob", kPassword, "put:up.txt", "ok stored"));
    EXPECT_EQ(slurp(files.root + "/up.txt"), "uploaded\n");

    Control<QRadioButton>("anonymous")->setChecked(true);
    Control<QPushButton>("apply")->click();
    ASSERT_TRUE(Answers("anonymous", "guest@", "get:a.txt", "ok hello from a"));
    // The switch works in both directions: the named account stops working once anonymous logins
    // are back.
    EXPECT_EQ(ftpClient(Where(), "bob", kPassword, {"names:"}),
              std::vector<std::string>{"refused 530"});

    std::string log = window->findChild<QPlainTextEdit*>()->toPlainText().toStdString();
    // The two texts that must be present show that both the accepted and the refused account were
    // logged, which gives the search for the password its meaning.
    EXPECT_NE(log.find("user bob"), std::string::npos) << log;
    EXPECT_NE(log.find("A user needs a name"), std::string::npos) << log;
    EXPECT_EQ(log.find(kPassword), std::string::npos) << log;
}

TEST_F(KelftpdTest, AnUnusableAddressIsRefusedAndShown) {
    writeFile(files.base + "/kelvane.ini", "[TERM]\n" + files.ServerSection());
    for (const char* address : {"127.0.0.1; rm -rf /", "0x7f.1", "::1", "127.000.0.1"}) {
        QProcess bad;
        bad.start(KELFTPD_EXE, {QString::fromStdString(files.base + "/kelvane.ini"), address});
        ASSERT_TRUE(bad.waitForStarted(10000));
        ProgramWindow w;
        bool shown = false;
        // The program has to stay open and show the refusal in its title; if it exited without a
        // window, shown would stay false and the assertion below would fail.
        for (int i = 0; i < 200 && !shown; ++i) {
            shown = FindWindowOfProcess(int(bad.processId()), &w);
            if (!shown) bad.waitForFinished(50);
        }
        ASSERT_TRUE(shown) << address;
        EXPECT_NE(w.title.find("failed (not an IPv4 address"), std::string::npos) << w.title;
        // The port from the settings must stay closed, so a bad address does not lead to listening
        // on some other one.
        EXPECT_FALSE(LoopbackPortListening(files.port)) << address;
        CloseProgramWindow(w);
        EXPECT_TRUE(bad.waitForFinished(10000));
    }
}

// The main window's side: FTP Server starts and stops the real program,
// and Start FTP Client runs FTPCOMMAND as an argument vector.
class FtpCommandsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        files = std::make_unique<FtpFiles>(); // before the window registers
        MainWindowTest::SetUp();
    }
    void TearDown() override {
        // The process id is read before the base class tears the window down, because s belongs to
        // that fixture. Zero means that no server was started.
        int started = s ? int(s->ftpServerProcess.process) : 0;
        MainWindowTest::TearDown();
        if (started && ProcessRunning(started)) {
            TerminateProcess(started);
            WaitForProcess(started, 10000, nullptr);
        }
        // Catches servers whose id was not recorded in s, for instance when a test stopped
        // halfway.
        for (const ProgramWindow& w : EnumProgramWindows("ftpdClass")) {
            CloseProgramWindow(w);
            WaitForProcess(w.pid, 10000, nullptr);
        }
        // Released last: its destructor restores XDG_RUNTIME_DIR and deletes the directory, and
        // the search for leftover windows above still needs both.
        files.reset();
    }
    std::vector<ProgramWindow> Servers() { return EnumProgramWindows("ftpdClass"); }
    // Held by pointer so that SetUp and TearDown can place its lifetime around that of the main
    // window.
    std::unique_ptr<FtpFiles> files;
};

TEST_F(FtpCommandsTest, FtpServerTogglesTheRealServer) {
    WriteSettings("FTPSERVER=" KELFTPD_EXE "\n" + files->ServerSection());
    ASSERT_TRUE(Create());
    // Our own programs are waited for when they come from the program directory.
    std::snprintf(s->programDir, sizeof s->programDir, "%s",
                  std::filesystem::path(KELFTPD_EXE).parent_path().string().append("/").c_str());
    ASSERT_TRUE(CommandAvailable(CMD_FTP_SERVER));
    EXPECT_FALSE(GetMenuState(static_cast<HMENU>(s->hMenu), CMD_FTP_SERVER, MF_BYCOMMAND) &
                 MF_GRAYED);
    SendMessage(hwnd, WM_COMMAND, CMD_FTP_SERVER, 0);
    // Checked without pumping, so the command may return only when the server's window can already
    // be found.
    ASSERT_EQ(Servers().size(), 1u) << (boxes.empty() ? "" : boxes[0].text);
    ProgramWindow server = Servers()[0];
    EXPECT_EQ(server.pid, int(s->ftpServerProcess.process));
    EXPECT_NE(s->hwndFtpServer, nullptr);
    // This flag may follow later than the window handle, so it is polled.
    EXPECT_TRUE(PumpUntil([&] { return s->ftpServerRunning == 1; }));
    // Not connected: it listens on the machine's own address, named in its title.
    size_t dash = server.title.find(" - "), comma = server.title.find(',');
    ASSERT_NE(comma, std::string::npos) << server.title;
    std::string where = server.title.substr(dash + 3, comma - dash - 3);
    EXPECT_EQ(ftpClient(where, "anonymous", "guest@", {"get:a.txt"}),
              std::vector<std::string>{"ok hello from a"});
    // The same command now stops the server. The handle is expected to be cleared at once, while
    // the end of the process and the running flag are waited for.
    SendMessage(hwnd, WM_COMMAND, CMD_FTP_SERVER, 0);
    EXPECT_EQ(s->hwndFtpServer, nullptr);
    EXPECT_TRUE(PumpUntil([&] { return Servers().empty() && !ProcessRunning(server.pid); }));
    EXPECT_TRUE(PumpUntil([&] { return s->ftpServerRunning == 0; }));
}

TEST_F(FtpCommandsTest, StartFtpClientRunsTheCommandLineAsAnArgumentVector) {
    std::string bin = files->base + "/bin";
    mkdir(bin.c_str(), 0700);
    std::string argsFile = files->base + "/args.txt";
    // Stands in for the FTP client: it records its arguments in argsFile, one on each line, as the
    // comparison below reads them.
    WriteArgumentRecorder(bin + "/ftprec", argsFile);
    // The directory goes in front of the old PATH, so the bare name "ftprec" in the settings is
    // found there.
    std::string path = bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    // This file would appear only if a shell carried out the $(touch ...) in the command line.
    std::string planted = files->base + "/planted";
    WriteSettings("FTPPROGRAM=ftprec\nHOST=Far\n[Far]\nPhone=10.0.0.9\nnetwork=2\n"
                  "FTPCOMMAND=-n \"far host\" $(touch " +
                  planted + ") ;ls `id` a|b\n");
    ASSERT_TRUE(Create());
    EXPECT_FALSE(GetMenuState(static_cast<HMENU>(s->hMenu), CMD_FTP_CLIENT, MF_BYCOMMAND) &
                 MF_GRAYED);
    SendMessage(hwnd, WM_COMMAND, CMD_FTP_CLIENT, 0);
    ASSERT_TRUE(PumpUntil([&] { return access(argsFile.c_str(), F_OK) == 0; }))
        << (boxes.empty() ? "" : boxes[0].text);
    // Blanks separate the words and double quotes join "far host" and vanish; everything else
    // stays literal. The $(touch ...) text is therefore split at its blank into two ordinary
    // arguments, making seven in all.
    EXPECT_EQ(lines(slurp(argsFile)),
              (std::vector<std::string>{"-n", "far host", "$(touch", planted + ")", ";ls", "`id`",
                                        "a|b"}));
    EXPECT_NE(access(planted.c_str(), F_OK), 0);
}

} // namespace
