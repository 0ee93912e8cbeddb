// The Finger and Resolve dialogs driven by their control numbers while they
// run: the history through the settings file, the list buttons, a query to
// our finger server, and the resolver's cases shown in the fields.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/session/commands.h"
#include "app/tools/finger.h"
#include "platform/clipboard.h"
#include "platform/window.h"
#include "tests/support/peers.h"

#include <QComboBox>
#include <QPlainTextEdit>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ToolDialogTest = DialogTest;

// Controls carry their numbers as object names, so the Finger combo box is found under the text
// 671. The Resolve dialog uses the same number for its host field, which is not reached through
// here.
QComboBox* Query(QDialog* d) {
    return d->findChild<QComboBox*>("671");
}

std::vector<std::string> Entries(QDialog* d) {
    std::vector<std::string> out;
    QComboBox* list = Query(d);
    for (int i = 0; i < list->count(); ++i)
        out.push_back(list->itemText(i).toStdString());
    return out;
}

// History lines Finger00..Finger(n-1) holding u00@host.. in sorted order.
std::string History(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        char line[64];
        // Two padded digits make text order equal to number order: i = 5 gives Finger05=u05@host,
        // ahead of Finger10.
        std::snprintf(line, sizeof line, "Finger%.2d=u%.2d@host\n", i, i);
        text += line;
    }
    return text;
}

TEST_F(ToolDialogTest, FingerHistoryRoundTripsAndItsTailKeysGo) {
    // Finger00 to Finger98 are read; Finger99 lies one past the last key read, so its entry must
    // not show up.
    WriteSettings(History(99) + "Finger99=never@read\n");
    ASSERT_TRUE(Create());
    std::vector<std::string> first;
    // The callback is set before the command is sent, because SendMessage opens the dialog and
    // returns only once it has ended.
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Finger");
        first = Entries(d);
        EXPECT_EQ(Query(d)->currentText(), "u00@host");
        // Delete Link removes the entry equal to the text, in any case.
        Query(d)->setEditText("U05@HOST");
        Click(d, "682");
        Query(d)->setEditText("u07@host");
        Click(d, "682");
        // A text that matches no entry removes nothing: 99 entries less the two real deletions
        // leaves 97.
        Query(d)->setEditText("not@there");
        Click(d, "682");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_FINGER, 0);
    ASSERT_EQ(first.size(), 99u);
    EXPECT_EQ(first.back(), "u98@host");
    std::string term = Section("TERM");
    // With two of 99 entries gone the rest close up, so u98@host moves from Finger98 to Finger96.
    // The keys Finger97 and Finger98 must leave the file, or the next run would read the old tail
    // back in as extra entries.
    EXPECT_NE(term.find("Finger96=u98@host\n"), std::string::npos) << term;
    EXPECT_EQ(term.find("Finger97="), std::string::npos) << term;
    EXPECT_EQ(term.find("Finger98="), std::string::npos) << term;
    std::vector<std::string> second;
    OnDialog([&](QDialog* d) {
        second = Entries(d);
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_FINGER, 0);
    ASSERT_EQ(second.size(), 97u);
    for (const std::string& e : second) {
        EXPECT_NE(e, "u05@host");
        EXPECT_NE(e, "u07@host");
    }
}

TEST_F(ToolDialogTest, FingerAddAndPasteKeepTheListSorted) {
    WriteSettings("Finger00=mike@b\nFinger01=zed@c\n");
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        SetClipboardText("");
        Click(d, "680"); // an empty clipboard adds nothing
        EXPECT_EQ(Entries(d).size(), 2u);
        SetClipboardText("Adam@a");
        Click(d, "680");
        EXPECT_EQ(Query(d)->currentText(), "Adam@a");
        Query(d)->setEditText("mike@b");
        Click(d, "681"); // the same text may be there twice
        // An empty text is not added: the list ends at four entries, two from the file, one pasted
        // and one typed.
        Query(d)->setEditText("");
        Click(d, "681");
        EXPECT_EQ(Entries(d), (std::vector<std::string>{"Adam@a", "mike@b", "mike@b", "zed@c"}));
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_FINGER, 0);
    std::string term = Section("TERM");
    // Searching for the four lines as one string checks the order and the renumbering from 00
    // together.
    EXPECT_NE(term.find("Finger00=Adam@a\nFinger01=mike@b\nFinger02=mike@b\nFinger03=zed@c\n"),
              std::string::npos)
        << term;
}

TEST_F(ToolDialogTest, FingerButtonShowsTheAnswerAndClearsTheStatus) {
    TestPeer server;
    if (!server.StartFingerServer("Login: alice\nPlan: none\n", {}))
        GTEST_SKIP() << server.Problem();
    WriteSettings("Finger00=alice@127.0.0.1\n");
    ASSERT_TRUE(Create());
    std::string answer, status = "<unset>";
    // The test port has to be set before the query runs and goes back to 0 afterwards, since the
    // setting would otherwise carry over into later tests in the same process.
    SetFingerPortForTests(server.Port());
    OnDialog([&](QDialog* d) {
        // A leftover status text makes the later empty status proof that the query cleared it.
        SetText(d, "675", "old");
        Click(d, "1");
        answer = d->findChild<QPlainTextEdit*>("677")->toPlainText().toStdString();
        status = Text(d, "675").toStdString();
        Query(d)->setEditText("no-at-sign");
        Click(d, "1");
        EXPECT_EQ(Text(d, "675"), "Finger format is user@host");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_FINGER, 0);
    SetFingerPortForTests(0);
    // Only the part before the @ goes to the server, ended by CR LF. The refused no-at-sign adds
    // nothing to the record.
    EXPECT_EQ(server.Recorded(), "alice\r\n");
    // The edit shows CR LF as line breaks.
    EXPECT_EQ(answer, "Login: alice\nPlan: none\n");
    EXPECT_EQ(status, "");
}

TEST_F(ToolDialogTest, ResolveFillsTheFieldsByWhatWasTyped) {
    WriteSettings("HOST=Near\n[Near]\nPhone=localhost\nnetwork=2\n");
    ASSERT_TRUE(Create());
    OnDialog([&](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Resolve");
        // The host's Phone is a name: it starts the host field.
        EXPECT_EQ(Text(d, "671"), "localhost");
        EXPECT_EQ(Text(d, "670"), "");
        Click(d, "1");
        EXPECT_EQ(Text(d, "670"), "127.0.0.1");
        EXPECT_EQ(Text(d, "671"), "localhost");
        // A dotted address: the host field gets the reverse-lookup name.
        SetText(d, "671", "typed");
        SetText(d, "670", "127.0.0.1");
        Click(d, "1");
        EXPECT_EQ(Text(d, "670"), "127.0.0.1");
        EXPECT_NE(Text(d, "671"), "typed");
        Click(d, "672");
        EXPECT_EQ(Text(d, "670"), "");
        EXPECT_EQ(Text(d, "671"), "");
        Click(d, "2");
    });
    SendMessage(hwnd, WM_COMMAND, CMD_RESOLVE, 0);
}

TEST_F(ToolDialogTest, ToolMenuItemsAreOffered) {
    for (int command : {CMD_FINGER, CMD_RESOLVE, CMD_PASTE_IP, CMD_PASTE_FTP})
        EXPECT_TRUE(CommandAvailable(command)) << command;
}

} // namespace
