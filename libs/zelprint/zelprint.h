// ZELPRINT: prints text files on the chosen printer, one paragraph of lines
// at a time, and finds the default printer and its spool queue.
//
// One print job at a time per process: InitializePrinter opens it,
// DonePrinting or AbortPrinting ends it. The calls do nothing (and return
// 0) outside a job. Page margins are in hundredths of an inch.
#pragma once
#include "platform/dc.h"
#include "platform/types.h"

#include <cstddef>

constexpr int kPrintAborted = -100;

// The printer a job goes to: the default destination of the print system
// unless SetupPrinter chose another. Returns 1 when there is a printer.
int SelectDefaultPrinter(HWND window);
// The printer dialog. Returns 1 for portrait, 2 for landscape, 0 when
// cancelled or when there is no printer.
int SetupPrinter(HWND window);
// 1 portrait, 2 landscape: the orientation of the next jobs.
int ChangeOrientation(HWND window, int orientation);
// A device context with the printer's resolution, for choosing fonts; free
// it with DeleteDC. Null when there is no printer.
HDC GetPrinterDC(HWND window);
// Dots per inch of a context from GetPrinterDC (vertical).
int PrinterDotsPerInch(HDC dc);

// Opens a job on the selected printer. Returns 1, or 0 when none opens.
int InitializePrinter(HWND window);
int PageLayoutSetup(int left, int top, int right, int bottom);
// The face and size (points) of the following text; flags are reserved (0).
int StartParagraph(const char* face, int points, int flags);
// One line of text (bytes in Windows-1252, without its line end); a form
// feed starts a new page, long lines wrap. Returns 1, or kPrintAborted
// when the job cannot go on.
int ParagraphText(const char* line);
int FinishParagraph();
// Sends the job to the printer. Returns 1 when it was handed over.
int DonePrinting();
// Drops the job: nothing is printed.
int AbortPrinting();

// The default printer as the Windows profile's "device" entry names one:
// printer name, driver and port; the port is the spool queue's name.
struct PrinterDevice {
    char name[256];
    char driver[64];
    char port[256];
};
// Fills device with the print system's default destination. Returns 1, or
// 0 when there is none (or no print system is reachable).
int DefaultPrinterDevice(PrinterDevice* device);

// Raw spooling: a document of bytes passed to queue unchanged. The handle
// is 0 when the queue cannot be opened.
struct RawSpoolJob;
RawSpoolJob* OpenRawSpool(const char* queue, const char* title);
// Returns 1 when all bytes were taken.
int WriteRawSpool(RawSpoolJob* job, const void* data, std::size_t size);
// Ends the document (cancel: drops it instead) and frees the handle.
// Returns 1 when the document was accepted.
int CloseRawSpool(RawSpoolJob* job, bool cancel = false);
