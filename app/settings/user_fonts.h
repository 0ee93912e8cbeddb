// The font files of [UserFonts] (FON1 to FON3): registered at start-up so
// their faces can be chosen as screen fonts, withdrawn at exit.
#pragma once

struct TerminalContext;

// Registers each of the session's userFonts that is set. Returns how many
// could be registered; a file that cannot be is skipped quietly.
int RegisterUserFonts(TerminalContext* ctx);
// Withdraws what RegisterUserFonts registered.
void RemoveUserFonts();
