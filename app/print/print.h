// Print jobs: everything the program prints is collected in a job file and,
// when the job ends, goes where TPOPTIONS says (the ZELPRINT printer, the
// printer port, the spool queue, the printing or editing program, the user's
// print file, or the SmartPrint file that waits for the user). Also the
// printer port and printer logging, and the printer dialogs.
#pragma once
#include "platform/types.h"

struct TerminalContext;

// TPOPTIONS bits (control 630 + bit of the Printing page).
enum : int {
    PRINT_DELETE_AFTER = 1 << 0,
    PRINT_SAVE_IN_FILE = 1 << 1,
    PRINT_WINDOWS_PRINTER = 1 << 2,
    PRINT_USER_PROGRAM = 1 << 3,
    PRINT_USER_EDITOR = 1 << 4,
    PRINT_DIRECT_PORT = 1 << 5,
    PRINT_SPOOL_QUEUE = 1 << 6,
    PRINT_SMARTPRINT = 1 << 7,
};

// Opens the job file (closing one still open). Returns 1 when one is open.
int PrintJobStart(TerminalContext* ctx);
// Ends the open job: -3 hands the file to the host's editor exchange; else
// it is printed by the options (or kept for SmartPrint, or left in the
// user's print file). Returns 1 when a job was open.
int PrintJobEnd(TerminalContext* ctx, int code);
// WM_USER_HOST_EDIT: the round trip of an edit print file that ended (-3).
void RunHostEdit(TerminalContext* ctx);
// The emulator's held print bytes into the open job file (NUL skipped,
// video map when mapping is on, FF followed by CR LF); the held count is
// reset even without a job.
void PrintFlushHeld(TerminalContext* ctx);
// Text for the open job file as it is (print screen and scroll buffer).
int PrintJobWrite(TerminalContext* ctx, const char* text, int length);
// Printer control of notification 925 (other than 3 and -6): a positive
// code starts a job, 0 or a negative one ends it; held bytes go first.
void PrintControl(TerminalContext* ctx, int code);
// Prints the current job file by the options. Returns 1 when it was
// printed or handed on, 0 when nothing was printed (the file is kept).
int PrintJobFile(TerminalContext* ctx);

// The port of the default printer: the device path of PRINTERPORT in
// [TERM] (default /dev/usb/lp0). Opening takes only an existing file or
// device, never waits for one (a FIFO without a reader fails), sets the
// emulator's printer-logging flag and shows the printer picture.
int PrinterPortOpen(TerminalContext* ctx);
void PrinterPortClose(TerminalContext* ctx);
// One form feed to the port.
int PrintEjectPage(TerminalContext* ctx);
// Printer Logging (10009): lines scrolling into the scroll-back go to the
// port while it is on; switching it off ejects the page.
void PrinterLoggingToggle(TerminalContext* ctx);

// The printer font chooser: PRINTFONT, PRINTFONTSIZE and PRINTFONTHEIGHT.
void PrintFontChoose(HWND window, TerminalContext* ctx);
// Setup Printer (10006) and the Printing page's Setup Printer.
void PrinterSetup(HWND window);
// Process SmartPrint File (10007).
void SmartPrintDialog(HWND window, TerminalContext* ctx);
// At exit: the SmartPrint dialog when SmartPrint is on and its file exists.
void SmartPrintAtExit(HWND window, TerminalContext* ctx);
// At exit: printer logging off.
void StopPrinterLogging(TerminalContext* ctx);
