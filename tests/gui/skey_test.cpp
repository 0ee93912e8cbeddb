// Compute S/Key - OTP Response end to end under a real X server: the host
// shows an OTP challenge, the real winkey is started with it and driven
// like a user (xdotool types the secret, Return computes, Escape closes),
// and the response crosses the X clipboard to the host's shell.
#include "app/session/session_control.h"
#include "app/tools/skey.h"
#include "otp.h"
#include "platform/bounded.h"
#include "platform/process.h"
#include "platform/window.h"
#include "tests/support/peers.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

constexpr int kWaitMs = 20000; // generous: the machine is shared

TEST(SkeyOnX, TheRealCalculatorAnswersTheHost) {
    if (FindProgram("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    TestPeer server;
    if (!server.StartTelnet()) GTEST_SKIP() << server.Problem();
    std::string dir = server.Directory() + "/prog";
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(WINKEY_EXE, (dir + "/winkey").c_str()), 0);
    // The user: waits for the calculator's window, types the secret into
    // the focused masked field, computes and closes.
    std::string driver = dir + "/drive.sh";
    {
        std::ofstream out(driver);
        out << "#!/bin/sh\n"
               "w=$(xdotool search --sync --name 'S/Key - OTP Response' | head -n 1)\n"
               "xdotool windowfocus --sync \"$w\"\n"
               "sleep 0.5\n"
               "xdotool type --window \"$w\" --delay 30 'This is a test.'\n"
               "xdotool key --window \"$w\" Return\n"
               "sleep 0.5\n"
               "xdotool key --window \"$w\" Escape\n";
    }
    ::chmod(driver.c_str(), 0700);
    OtpChallenge c{OtpHash::Md5, 499, "ke1234"};
    OtpValue value{};
    ASSERT_TRUE(OtpCompute(c, "This is a test.", &value));
    std::string response = OtpSixWords(value);

    TestSession t;
    CopyBounded(t.s->programDir, sizeof t.s->programDir, (dir + "/").c_str());
    t.TelnetHost("loopback", "127.0.0.1", server.Port());
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    ASSERT_TRUE(t.WaitForScreen("# ", kWaitMs)) << t.Screen();
    t.Type("read r; echo \"got=$r.\"\r");
    PumpFor(500);
    int driverPid = 0;
    ASSERT_EQ(StartProcess("/bin/sh", {driver}, 1, &driverPid), 1);
    EXPECT_TRUE(SkeyRespond(t.ctx, "otp-md5 499 ke1234 ext", 0));
    WaitForProcess(driverPid, kWaitMs, nullptr);
    EXPECT_TRUE(t.WaitForScreen("got=" + response + ".", kWaitMs)) << t.Screen();
}

} // namespace
