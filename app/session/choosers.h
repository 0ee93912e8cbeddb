// The small dialogs used everywhere: the one-line prompt (with a masked
// entry for secrets) and the file and directory choosers. Tests answer them
// through a hook, as they answer message boxes.
#pragma once
#include <functional>
#include <string>

struct TerminalContext;

// The prompt's initial text that asks for a masked, empty entry.
constexpr const char* kMaskedPrompt = "******";
constexpr int kPromptLength = 255;

// Asks question with initial text initial (copied to promptDefault); the
// answer is left in promptAnswer (empty on Cancel). Returns IDOK or IDCANCEL.
int PromptLine(TerminalContext* ctx, const char* question, const char* initial);

// File chooser kinds 1 to 9 (filters and options as the program uses them).
// titleId names the title in the string table; path holds the current name
// on entry and the chosen one on return. Kind 6 offers "&Append" (checked on
// opening), its state left in appendChosen. Returns 1 when a file was chosen.
int ChooseFile(TerminalContext* ctx, int titleId, int kind, char* path, int size);
// The same for a file to be written: the chooser says "Save". A name
// without a directory starts in the user's home directory.
int ChooseSaveFile(TerminalContext* ctx, int titleId, int kind, char* path, int size);
// Upload (true) or download directory; on OK the directory with a trailing
// separator becomes uploadDir or downloadDir. Returns 1 when chosen.
int ChooseDirectory(TerminalContext* ctx, bool upload);

// What a dialog asks, for the hook and the Qt side.
struct ChooserRequest {
    enum Kind { Prompt, File, Directory } kind;
    std::string title;   // question or chooser title
    std::string initial; // initial text or path
    std::string filter;  // file chooser: the filter text ("name|pattern|...|")
    int fileKind;        // 1..9 for files
    bool masked;         // prompt: show '*' for what is typed
    bool appendBox;      // file kind 6
    bool append;         // in: the box's first state; out: as left
    bool mustExist;      // the chosen file must exist
    bool save = false;   // a file to be written: the chooser says "Save"
};
// Returns true for OK with *answer filled; may change request->append.
using ChooserHook = std::function<bool(ChooserRequest* request, std::string* answer)>;
void SetChooserHook(ChooserHook hook);

// The Qt dialogs (choosers_qt.cpp).
bool RunChooserDialog(ChooserRequest* request, std::string* answer);
