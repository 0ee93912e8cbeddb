// The fonts the program registers for its run: the user's font files
// ([UserFonts] FON1 to FON3) and the fixed faces of the zelfont1 bundle in
// the program directory (zel_ansi, zel_vga, zel_oem, zel_oem_linedraw,
// zel_132). Registration is not checked: fonts only name the faces.
#pragma once

struct TerminalContext;

void RegisterProgramFonts(TerminalContext* ctx);
void RemoveProgramFonts();
