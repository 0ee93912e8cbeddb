// A scratch home directory and distribution for the setup, and a driver
// that answers the setup's dialogs by their object names while they run.
#pragma once
#include "platform/msgbox.h"
#include "setup/install.h"
#include "tests/support/peers.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Runs program (looked up in PATH) with args, never through a shell; its
// exit status, or -1 when it could not be started.
int RunProgram(const std::string& program, const std::vector<std::string>& args);

class SetupTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string root;   // everything below lives here
    std::string home;   // $HOME
    std::string source; // the distribution directory
    SetupPaths paths;

    void Write(const std::string& path, const std::string& contents, int mode = 0644);
    static std::string Read(const std::string& path);
    static bool Exists(const std::string& path);
    // Stores contents compressed with szdd-pack under the name the setup
    // expects.
    void Compress(const std::string& name, const std::string& contents);
    void WriteInf(const std::string& extra = std::string());

    // The dialogs expected next, in order; each is driven once it is open.
    using Drive = std::function<void(QDialog*)>;
    void Expect(const char* dialog, Drive drive);
    // Runs the installation with what setup.inf says.
    bool Install();
    // Runs the whole setup: backdrop, start dialog, installation.
    void RunWholeSetup();

    static void Click(QDialog* d, const char* id);
    static void SetField(QDialog* d, const char* id, const std::string& text);
    static std::string Label(QDialog* d, const char* id);

    std::vector<MessageBoxRecord> boxes;
    std::vector<std::string> Texts() const;
    std::vector<std::string> unexpected; // dialogs nobody expected

  private:
    std::deque<std::pair<std::string, Drive>> expected_;
    void Poll();
};
