#include "platform/msgbox.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Each test binary gets a runtime directory of its own (Qt wants one, and
    // the window directory lives there), so parallel tests never see each
    // other's windows. Removed at exit.
    char tmpl[] = "/tmp/kelvane-test-XXXXXX";
    const char* runtime = mkdtemp(tmpl); // mode 0700
    if (runtime) setenv("XDG_RUNTIME_DIR", runtime, 1);
    int result;
    {
        QApplication app(argc, argv);
        // A test that does not expect a box still must not hang on one.
        SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
        testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (runtime) {
        std::error_code ec;
        std::filesystem::remove_all(runtime, ec);
    }
    return result;
}
