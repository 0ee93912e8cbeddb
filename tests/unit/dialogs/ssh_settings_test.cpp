// The F-Secure button: the setup dialog, then the host's four SSH keys,
// written after OK and after Cancel alike.
#include "tests/unit/dialogs/dialog_fixture.h"

#include "app/settings/dialogs/settings_dialogs.h"
#include "video/context.h"

#include <QRadioButton>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using SshSettingsTest = DialogTest;

// SshSettingsSave opens the setup dialog and then writes the keys of the current host, whichever
// button closed it. Both cases enter the same values, so only the button decides between the new
// values and the old ones. The section has no FSECUREPORT, so the 22 expected after Cancel is a
// default that gets written out.
const char kSettings[] = "HOST=Far\n[Far]\nPhone=10.0.0.5\nnetwork=2\nFSECURE=1\n"
                         "FSECURETYPE=2\nFSECUREHOST=gate\n";

TEST_F(SshSettingsTest, OkAndCancelBothWriteTheFourKeys) {
    struct Case {
        const char* name;
        const char* button;
        const char* want;
    } cases[] = {
        {"OK", "1", "FSECURE=1\nFSECURETYPE=1\nFSECUREHOST=bastion\nFSECUREPORT=2222\n"},
        {"Cancel", "2", "FSECURE=1\nFSECURETYPE=2\nFSECUREHOST=gate\nFSECUREPORT=22\n"},
    };
    for (const Case& c : cases) {
        WriteSettings(kSettings);
        ASSERT_TRUE(Create());
        OnDialog([&](QDialog* d) {
            EXPECT_EQ(d->objectName(), "FSECURE");
            SetText(d, "202", "bastion");
            SetText(d, "203", "2222");
            d->findChild<QRadioButton*>("206")->setChecked(true);
            Click(d, c.button);
        });
        SshSettingsSave(hwnd, ctx);
        std::string far = Section("Far");
        std::istringstream want(c.want);
        // A line break is put on both sides so that only whole lines match; without it
        // FSECUREPORT=22 would also be found in FSECUREPORT=2222.
        for (std::string line; std::getline(want, line);)
            EXPECT_NE(("\n" + far).find("\n" + line + "\n"), std::string::npos)
                << c.name << ": " << line << " in " << far;
        Recreate();
    }
}

} // namespace
