// File transfer: the Send and Receive commands, Zmodem and Kermit through
// the serial library (on the modem port, or on a channel over the telnet
// socket once the connection is binary), ASCII send and capture, and the
// library's callbacks.
#pragma once
#include "libs/zel500/xfer.h"
#include "platform/types.h"

#include <string>
#include <vector>

struct TerminalContext;

// Transfer kinds: the command number minus 900; below 9 are uploads.
enum : int {
    KIND_KERMIT_SEND = 5,
    KIND_ASCII_SEND = 6,
    KIND_ZMODEM_SEND = 7,
    KIND_KERMIT_RECEIVE = 15,
    KIND_ASCII_RECEIVE = 16,
    KIND_ZMODEM_RECEIVE = 17,
};

// transferOptions bits that the program itself reads.
enum : int {
    XOPT_SUBDIRECTORIES = 1 << 1,
    XOPT_STRIP_CR = 1 << 5,
    XOPT_KERMIT_TEXT = 1 << 13,
};

// Commands 900 to 918 from the dispatcher and the emulator's Zmodem
// detector (907 upload, 917 download).
void TransferCommand(HWND window, TerminalContext* ctx, int id);
// Runs command id now; over telnet the channel is open by then.
void TransferRun(TerminalContext* ctx, int id);
// Timer 5: the transfer that waited for the channel.
void StartPendingTransfer(TerminalContext* ctx);

// The channel on the telnet socket: opened at once when the connection is
// binary (or enciphered), else after the host agrees to binary mode; timer 5
// then starts the transfer.
void TransferStartOnSocket(HWND window, TerminalContext* ctx);
// Closes the channel and gives the socket back to the screen; after a
// failure (result < 0) drains what the host still sends and sends CR so
// its prompt comes back.
void TransferEndOnSocket(TerminalContext* ctx, int result);
// The channel's I/O function given to XferOpen.
int SocketTransferIo(int kind, int socket, unsigned char* buffer, int count, int wait);
// The library's idle function on the socket: runs the window's messages;
// PORT_GAVE_UP once the user asked for an abort.
int TransferIdle(SerialPort* port);

// The library's callbacks.
void TransferProgress(XferState* state);
void TransferMessage(const char* text);
FILE* NameReceivedFile(XferState* state, char* name, int mode);

// Option codes of the library calls, from the transferOptions bits.
ZmodemSendCodes ZmodemSendCodesFor(int options);
ZmodemReceiveCodes ZmodemReceiveCodesFor(int options);
int KermitModeFor(int options);

// Texts the message list leaves out: the protocols' chatter.
bool TransferMessageFiltered(const char* text);

// Where a received file goes: directory (with or without a trailing
// separator) + the name cleaned to the short form, numbered while a file
// of that name exists.
std::string MakeShortName(const char* directory, const char* name);

// The open-file dialog for uploads; the choice becomes droppedFiles.
bool ChooseUploadFiles(TerminalContext* ctx);
// Files dropped on the window become the upload list (they go after "rz\r").
int CollectDroppedFiles(TerminalContext* ctx, const std::vector<std::string>* files);
// The upload list as paths (droppedFiles split at its blanks).
std::vector<std::string> UploadList(const TerminalContext* ctx);
void ForgetUploadList(TerminalContext* ctx);

// Types file to the host with the FTDELAY / FTNDELAY pauses; options bit 5
// leaves out CR. The window keeps running meanwhile.
void AsciiSend(HWND window, TerminalContext* ctx, const char* file, int options);
// Starts capturing received bytes into file (created empty).
void AsciiReceiveOpen(HWND window, TerminalContext* ctx, const char* file);
// Command 916: closes the capture, or asks for a file and opens one.
void ToggleAsciiReceive(TerminalContext* ctx);

// WAVFILE at the end of a transfer, played by pw-play or aplay (whichever
// starts) without waiting; nothing when neither is there.
void PlayTransferSound(TerminalContext* ctx);
