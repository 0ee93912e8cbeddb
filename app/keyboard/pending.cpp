#include "app/keyboard/pending.h"

// Stand-in: the editor is started by the program-window code once it lands.
void StartEditor(TerminalContext*, const char*) {}
