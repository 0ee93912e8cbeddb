// Test main for tests that need a Qt application: no screen, and a private
// runtime directory per test process so window directories of tests running
// side by side never meet.
#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kelvane-rt-XXXXXX";
    if (!mkdtemp(tmpl.data())) return 2;
    setenv("XDG_RUNTIME_DIR", tmpl.c_str(), 1);
    int rc;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(tmpl, ignored);
    return rc;
}
