// A headless main window whose dialogs are driven by their control numbers
// while they really run: the hook gets each dialog once it is open.
#pragma once
#include "tests/unit/app/mainwnd_fixture.h"

#include "platform/window.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>

#include <functional>
#include <string>

class DialogTest : public MainWindowTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The next dialogs the window opens are handed to drive, by object name.
    void OnDialog(std::function<void(QDialog*)> drive);
    static void Click(QDialog* d, const char* id);
    static void SetText(QDialog* d, const char* id, const char* text);
    static QString Text(QDialog* d, const char* id);
    static QListWidget* List(QDialog* d, const char* id);
    // The names listed, in order.
    static std::vector<std::string> Items(QListWidget* list);
    // Destroys the window and readies the fixture for another Create.
    void Recreate();
    std::string Section(const std::string& name) const;
};
