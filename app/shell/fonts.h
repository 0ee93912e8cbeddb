// The zelfont1 bundle of fixed faces beside the program, for the run.
// Fonts only name the faces, so a failed registration is not an error.
#pragma once

struct TerminalContext;

// 1 when all five zelfont1 faces registered.
int RegisterZelFonts(TerminalContext* ctx);
int RemoveZelFonts(TerminalContext* ctx);
