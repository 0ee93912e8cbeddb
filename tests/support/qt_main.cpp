#include "platform/msgbox.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt wants a private runtime directory; each test binary gets its own.
    std::string runtime = "/tmp/kelvane-test-" + std::to_string(getpid());
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    QApplication app(argc, argv);
    // A test that does not expect a box still must not hang on one.
    SetMessageBoxHook([](const MessageBoxRecord&) { return IDCANCEL; });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
