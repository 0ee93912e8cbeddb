// The Security dialog: the phrase file enciphered and deciphered in place,
// the state shown beside it, and what OK and Cancel write.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/settings/dialogs/settings_dialogs.h"
#include "video/context.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using SecurityDialogTest = DialogTest;

// A lambda is handed to OnDialog first, and the SecurityDialog call after it opens the dialog that
// the lambda drives. The phrase file changes on disk as soon as 764 or 765 is clicked, while the
// user name reaches the settings only with OK. These settings start with Encrypted=0 and no User
// key, so an Encrypted=1 or User= found later was written by the dialog.
const char kSettings[] = "HOST=Near\n[TERM]\nEncrypted=0\n[Near]\nPhone=127.0.0.1\nnetwork=2\n";
const char kPhrases[] = "joe the phrase\n";

// QAbstractButton covers check boxes and radio buttons alike. The id must exist, as the found
// pointer is used at once.
bool shows(QDialog* d, const char* id) {
    return d->findChild<QAbstractButton*>(id)->isChecked();
}

TEST_F(SecurityDialogTest, EncipherDecipherRoundTripAndOkWritesTheSettings) {
    WriteSettings(kSettings);
    ASSERT_TRUE(Create());
    ASSERT_EQ(ctx->session->desLibraryPresent, 1) << "the library is loaded at start-up";
    std::string phrases = dir_ + "/phrases.txt";
    std::FILE* f = std::fopen(phrases.c_str(), "wb");
    std::fputs(kPhrases, f);
    std::fclose(f);
    std::snprintf(ctx->session->phraseFile, sizeof ctx->session->phraseFile, "%s", phrases.c_str());
    std::snprintf(ctx->session->loginUser, sizeof ctx->session->loginUser, "joe");
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Security ");
        EXPECT_EQ(Text(d, "762").toStdString(), phrases);
        EXPECT_EQ(Text(d, "761"), "joe");
        EXPECT_FALSE(shows(d, "767"));
        // No key has been typed yet, so the click is refused and the file keeps its bytes.
        Click(d, "764");
        EXPECT_TRUE(SawBox("A key is required!"));
        EXPECT_EQ(ReadFile(phrases), kPhrases);
        SetText(d, "763", "file key");
        Click(d, "764");
        EXPECT_TRUE(shows(d, "767"));
        EXPECT_NE(ReadFile(phrases), kPhrases);
        Click(d, "767"); // only shows the state
        EXPECT_TRUE(shows(d, "767"));
        // The key typed before is still in 763, and deciphering with it restores the text byte for
        // byte.
        Click(d, "765");
        EXPECT_FALSE(shows(d, "767"));
        EXPECT_EQ(ReadFile(phrases), kPhrases);
        // Enciphered again so that the file is in that state at OK, which is what Encrypted=1 in
        // [TERM] records.
        Click(d, "764");
        d->findChild<QCheckBox*>("760")->setChecked(true);
        SetText(d, "761", "ann");
        Click(d, "1");
    });
    EXPECT_EQ(SecurityDialog(hwnd, ctx), 1);
    EXPECT_EQ(ctx->session->desloginEnabled, 1);
    EXPECT_STREQ(ctx->session->loginUser, "joe") << "read again with the host";
    std::string term = Section("TERM");
    EXPECT_NE(term.find("Encrypted=1\n"), std::string::npos) << term;
    EXPECT_NE(term.find("KeyFile=" + phrases + "\n"), std::string::npos) << term;
    EXPECT_NE(Section("Near").find("User=ann\n"), std::string::npos);
}

TEST_F(SecurityDialogTest, CancelStillRecordsATransformedFile) {
    WriteSettings(kSettings);
    ASSERT_TRUE(Create());
    std::string phrases = dir_ + "/phrases.txt";
    std::FILE* f = std::fopen(phrases.c_str(), "wb");
    std::fputs(kPhrases, f);
    std::fclose(f);
    std::snprintf(ctx->session->phraseFile, sizeof ctx->session->phraseFile, "%s", phrases.c_str());
    OnDialog([&](QDialog* d) {
        SetText(d, "763", "k");
        Click(d, "764");
        // The file on disk is already enciphered by now, so its new state has to be saved although
        // the dialog is cancelled; the user name is not.
        Click(d, "2");
    });
    EXPECT_EQ(SecurityDialog(hwnd, ctx), 0);
    EXPECT_NE(Section("TERM").find("Encrypted=1\n"), std::string::npos);
    EXPECT_EQ(Section("Near").find("User="), std::string::npos);
}

TEST_F(SecurityDialogTest, WithoutTheLibraryTheFileButtonsAreOff) {
    WriteSettings(kSettings);
    ASSERT_TRUE(Create());
    // Cleared after Create, because start-up sets it to 1.
    ctx->session->desLibraryPresent = 0;
    OnDialog([&](QDialog* d) {
        EXPECT_FALSE(d->findChild<QPushButton*>("764")->isEnabled());
        EXPECT_FALSE(d->findChild<QPushButton*>("765")->isEnabled());
        EXPECT_TRUE(d->findChild<QPushButton*>("768")->isEnabled());
        Click(d, "2");
    });
    SecurityDialog(hwnd, ctx);
}

} // namespace
