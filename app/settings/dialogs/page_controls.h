// Controls of the sheet's pages bound to their settings: a flag, a bit of a
// bit set, and a row of label, edit and "Browse" button.
#pragma once
#include <functional>

class QGridLayout;
class QLineEdit;
class QWidget;

// A check box whose click sets *home to 0 or 1 at once.
void AddFlag(QWidget* page, QGridLayout* grid, int row, int col, const char* id, const char* label,
             int* home);
// A check box whose click sets or clears bit of *bits at once.
void AddBit(QWidget* page, QGridLayout* grid, int row, int col, const char* id, const char* label,
            int* bits, int bit);

struct BrowseSpec {
    const char* buttonId;
    const char* editId;
    const char* label;
    int titleId;       // string number of the chooser's title
    const char* title; // its text
    char* home;        // the setting's buffer
    int size;          // bytes kept
    const char* key;   // written at once after a choice; null: at exit
    bool directory;    // a directory chooser
};
// The edit shows *home; the button runs browse with the edit.
void AddBrowseRow(QWidget* page, QGridLayout* grid, int row, const BrowseSpec& spec,
                  std::function<void(QLineEdit*)> browse);
