// What the print files share: status pictures, the 10007 item, messages.
#pragma once
#include <string>

struct TerminalContext;

enum : int { kPrinterPictureField = 7, kHoldPictureField = 8 };
void ShowPrinterPicture(TerminalContext* ctx, bool on);
void EnableSmartPrintItem(TerminalContext* ctx, bool on);
// A box with the string numbered id; with the path on a second line when
// given. Error icon unless warning.
void PrintMessage(TerminalContext* ctx, int id, const std::string& path = std::string(),
                  bool warning = false);
// Forgets the current job file: name cleared, 10007 grayed, picture off.
void ForgetJobFile(TerminalContext* ctx);
// The methods of PrintJobFile; each returns 1 when the file was printed.
int PrintThroughSpooler(TerminalContext* ctx, const char* path);
int PrintToPort(TerminalContext* ctx, const char* path);
int PrintOnPrinter(TerminalContext* ctx, const char* path);
