// The "Script Selection" dialog, built so tests can drive it: controls
// carry their numbers as object names (526 the file, 532 Edit, 533 Select,
// 1 OK, 2 Cancel).
#pragma once

class QDialog;
struct TerminalContext;

// Reads the host's SCRIPT into loginScript and builds the dialog; OK writes
// the field back as loginScript and the host's SCRIPT. The caller owns it.
QDialog* BuildScriptFileDialog(TerminalContext* ctx);
