// The encrypted login's hooks around a connection: loading the library,
// the connect's preparation, and what the end releases.
#include "app/net/des_library.h"
#include "app/net/encrypted_login.h"
#include "app/session/session_control.h"
#include "tests/unit/app/session_fixture.h"
#include "video/context.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Follows the encrypted login through a connection: loading the DES library sets the session's
// flags, connecting reads the phrase file and shows a picture, and closing wipes the phrase and
// changes the picture. The hook that recordPictures installs writes each field and picture number
// into this shared vector, so a test clears it before the step it wants to observe.
std::vector<std::pair<int, int>> pictures;

void recordPictures() {
    pictures.clear();
    SessionHooks h{};
    h.showPicture = [](TerminalContext*, int field, int picture) {
        pictures.emplace_back(field, picture);
    };
    SetSessionHooks(h);
}

TEST(DesLibraryLoad, AllFiveFunctionsOrNone) {
    TestSession t;
    struct Case {
        const char* name;
        const char* library;
        int present;
    } cases[] = {
        {"the library", DES_LIBRARY_NAME, 1},
        {"no such library", "libdeslog-missing.so", 0},
        {"a library without the functions", "libc.so.6", 0},
    };
    for (const Case& c : cases) {
        // Both flags start at 1, so a failed load has to clear them itself. The library from the
        // first case is still loaded when the second runs, so a failure must also drop an earlier
        // library. The C library opens but lacks the five functions, which counts as a failure
        // too.
        t.s->securityAvailable = t.s->desLibraryPresent = 1;
        EXPECT_EQ(DesLibraryLoadFrom(t.ctx, c.library), c.present) << c.name;
        EXPECT_EQ(t.s->securityAvailable, c.present) << c.name;
        EXPECT_EQ(t.s->desLibraryPresent, c.present) << c.name;
        EXPECT_EQ(DesLibrary() != nullptr, c.present == 1) << c.name;
    }
    DesLibraryUnload();
    EXPECT_EQ(DesLibrary(), nullptr);
}

class LoginHooks : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(DesLibraryLoad(t.ctx), 1);
        recordPictures();
        std::snprintf(t.s->phraseFile, sizeof t.s->phraseFile, "%s", file.c_str());
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a test connects.
        std::ofstream(file) << "joe pw\n";
        std::snprintf(t.s->loginUser, sizeof t.s->loginUser, "joe");
        t.s->desloginEnabled = 1;
    }
    void TearDown() override {
        std::remove(file.c_str());
        // The hooks outlive the fixture, so they are reset for the tests that follow.
        SetSessionHooks(SessionHooks{});
    }
    TestSession t;
    // The process id keeps test processes running side by side from sharing the file.
    std::string file = "/tmp/kelvane-hooks-" + std::to_string(getpid()) + ".txt";
};

TEST_F(LoginHooks, ModemHostReadsThePhraseAndShowsThePictureButNeverExchanges) {
    FakeModem modem;
    modem.Install();
    std::snprintf(t.s->hostName, sizeof t.s->hostName, "modem host");
    t.ctx->connectionType = CONNECTION_MODEM;
    ASSERT_EQ(ConnectCurrentHost(t.window, t.ctx), 1);
    EXPECT_STREQ(t.s->loginPhrase, "pw");
    EXPECT_EQ(t.s->encryptedStatus, 1);
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), std::make_pair(8, 326)), pictures.end());
    EXPECT_EQ(modem.sent.find("1.00"), std::string::npos);
    // Without this, pictures from the connect would still be in the list that the close is checked
    // against.
    pictures.clear();
    CloseConnection(t.window, t.ctx);
    EXPECT_EQ(t.s->encryptedStatus, 0);
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), std::make_pair(8, 327)), pictures.end());
    EXPECT_STREQ(t.s->loginPhrase, "") << "the phrase is wiped at the end";
}

TEST_F(LoginHooks, UnknownUserFailsTheConnect) {
    // The file only has a line for joe, so the lookup finds no phrase for ann and the connection
    // is refused.
    std::snprintf(t.s->loginUser, sizeof t.s->loginUser, "ann");
    FakeModem modem;
    modem.Install();
    t.ctx->connectionType = CONNECTION_MODEM;
    EXPECT_EQ(OpenConnection(t.window, t.ctx), 0);
    EXPECT_EQ(t.ctx->connected, 0);
    EXPECT_EQ(t.s->encryptedStatus, 0);
}

TEST_F(LoginHooks, WithoutTheLibraryOrDesloginNothingIsRead) {
    // With the file gone, any attempt to read it would fail, so a result of 1 from the preparation
    // shows that it was skipped. Each pair turns off just one of the two conditions.
    std::remove(file.c_str());
    for (auto [enabled, present] : {std::pair{0, 1}, std::pair{1, 0}}) {
        t.s->desloginEnabled = enabled;
        t.s->desLibraryPresent = present;
        EXPECT_EQ(EncryptedLoginPrepare(t.ctx), 1);
        unsigned char block[] = "1";
        EXPECT_FALSE(EncryptedLoginOffer(t.ctx, block, 1));
    }
    EXPECT_TRUE(pictures.empty());
}

} // namespace
