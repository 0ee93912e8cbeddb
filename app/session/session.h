// The session record: every per-window setting, handle, file name and
// connection flag of the main program that is not part of the terminal
// screen. One flat record, allocated zero-filled with the terminal context
// and reached through its `session` pointer. Member order and widths are
// shared with the other folders: add nothing in the middle.
#pragma once
#include "platform/types.h"
#include "video/logo.h"

#include <cstdint>
#include <cstdio>

// Buffer sizes used throughout the record.
constexpr int kHostNameSize = 256;
constexpr int kPathSize = 516;
constexpr int kTitleSize = 80;
constexpr int kToolbarSlots = 16;
constexpr int kButtonCount = 9;
constexpr int kButtonTitleSize = 24;
constexpr int kButtonKeySize = 256;
constexpr int kWindowListSize = 99;
constexpr int kUserFontCount = 3;

// Hook procedure of a file or directory chooser.
using ChooserHookProc = std::intptr_t (*)(HWND, UINT, WPARAM, LPARAM);

// A program started by this window: its process, the thread id and the
// top-level window found for it.
struct ProcessRecord {
    std::intptr_t process; // process id, 0 when none
    int threadId;
    HWND window;
};

// The logo record (LogoRecord) belongs to the terminal library, which reads
// and writes it.

struct CipherStream; // encrypted login stream, defined with the login code
struct ScriptState;  // script interpreter record, defined with the interpreter
struct TelnetState;  // telnet engine state, defined with the engine

struct SessionRecord {
    HWND hwndMain;
    HWND hwndToolbar; // null when hidden
    HWND hwndStatusBar;
    HWND hwndButtonBar;
    HWND hwndFtpServer; // or (HWND)1 when another window reported it running
    HWND hwndFtpClient;
    HWND hwndFloatingInput;
    HWND hwndTransfer;
    HWND hwndBrowserStarted;
    HWND hwndFound;
    int foundThreadId;
    void* hInstance;
    void* hMenu;
    void* hOptionsMenu;
    void* hWindowMenu;
    void* hMouseMenu;
    void* hMousePopup;
    int mainThreadId;
    int netSocket; // -1 when none
    ChooserHookProc dirHookProc;
    ChooserHookProc getFileHookProc;
    void* socketLibrary; // non-null once the socket layer is initialised
    int ddeInstance;
    void* dialogBrush;
    int lk450Keyboard;     // LK450
    int allowProgramCalls; // APE
    int modemTestMode;
    int floatingAutoSend; // KeyPadSend
    int graphicsSave;     // GC
    int starting;
    int binaryTransferActive;
    int broadcastCommand;
    int broadcastParam;
    LogoRecord logo;
    void* scriptMemory;
    ScriptState* script;
    std::FILE* printFile; // print job file (printing code)
    std::FILE* asciiCapture;
    int charDelay; // FTDELAY, ms
    int lineDelay; // FTNDELAY, ms
    int openPortNumber;
    int transferAbort; // file transfer code
    int disconnecting;
    int dialStarted; // modem code: a dial began
    int networkCallActive;
    int appendChosen;
    int connecting;
    int quickFlags;   // QUICK: bit 0 exit at end, bit 1 refuse disconnect
    int elapsedClock; // TIME
    int pendingTransfer;
    int forceClose;
    int swallowSysKeys;
    int editAccelerators;  // Accelerators
    int noAppMode;         // NOAPPMODE
    int scanCodes;         // SCANCODES
    int leftClickMode;     // LMC
    int statusInputWindow; // TBI
    int outputHold;
    int screenWidth;
    int screenHeight;
    int saveScreenCounter;
    int numLockAtStart;
    int numLockAtConnect;
    int showScanCodes;
    int pavoKeys;
    int ignoreKeypad;    // KEYPAD
    int transferOptions; // Zmodem
    int printOptions;    // TPOPTIONS
    int sshEnabled;      // FSECURE
    int sshCipher;       // FSECURETYPE
    HWND sshClientWindow;
    char sshHost[256];        // FSECUREHOST
    char sshPort[256];        // FSECUREPORT
    char sshTarget[512];      // host the forward leads to
    char sshConfigFile[1024]; // client configuration file of this connection
    char sshClientPath[1024]; // FSECUREDIR
    ProcessRecord sshProcess;
    int firewallTis;   // FIREWALL
    int firewallSocks; // FIREWALLSOCKS; also the SOCKS exchange state
    int socksReplyIndex;
    char firewallName[256];         // FIREWALL_NAME
    char firewallPort[10];          // FIREWALL_PORT
    char firewallScript[kPathSize]; // FIREWALL_SCRIPT
    char firewallUser[258];         // FIREWALL_USER
    int encryptedStatus;
    // Encrypted login.
    int securityAvailable;
    int desLibraryPresent;
    int desloginEnabled; // Deslogin of the host
    int loginState;      // 0 version, 1 challenge, 2 established
    void* sessionSchedule;
    CipherStream* sendStream;
    CipherStream* receiveStream;
    CipherStream* fileEncryptStream;
    CipherStream* fileDecryptStream;
    char loginUser[256];            // User / SECURE_USER
    char loginPhrase[256];          // pass phrase of this connection; never written out
    char phraseFile[kPathSize];     // KeyFile
    char loginScript[kPathSize];    // SCRIPT (142 characters used)
    char bbsScript[kPathSize];      // BBScript
    char mappingFile[kPathSize];    // MAPPING of the host
    int userPrintAppend;            // USERPRINTFILE_TYPE
    char protectFile[kPathSize];    // PROTECTFILE
    char userPrintFile[kPathSize];  // USERPRINTFILE
    char smartPrintFile[kPathSize]; // current SmartPrint / print job file name
    char hostName[kHostNameSize];   // HOST
    char keySetName[256];           // KEYNAME
    char phone[256];                // Phone
    char pin[256];                  // PIN, unscrambled
    char dialSuffix[128];           // SUFFIX
    char dialPrefix[12];            // PREFIX (one character used)
    int selAnchor;
    int selEnd;
    int selecting;
    int selDone;
    int pinFlag;    // PINFLAG
    int protect;    // PROTECT
    int telnetPort; // TELNETPORT
    int posX;
    int posY;
    int toolbarShown;
    int buttonBarShown;
    int buttonBarWanted; // ButtonBar
    int toolbarCount;
    int toolbarCommands[kToolbarSlots];
    int statusBarParam; // 308
    int hScroll132;     // HSCROLL
    int connectTime;    // seconds, for the elapsed clock
    int transferBusy;
    char logDir[kPathSize]; // logging
    char traceFile[kPathSize];
    char editorProgram[kPathSize];  // EDITOR
    char browserProgram[kPathSize]; // BROWSER
    char iniPath[kPathSize];
    char title[kTitleSize]; // TITLE
    char windowTitle[kTitleSize];
    char programDir[kPathSize]; // with trailing separator
    char targetName[256];
    char savedHostScript[kPathSize];
    char helpFile[kPathSize];
    char userFonts[kUserFontCount][kPathSize]; // FON1 to FON3
    char printerProgram[kPathSize];            // PRINTER
    char ftpServerProgram[kPathSize];          // FTPSERVER
    char ftpClientProgram[kPathSize];          // FTPPROGRAM
    char ftpCommand[1024];                     // FTPCOMMAND
    char sessionLogFile[kPathSize];
    char downloadDir[kPathSize];      // DOWNLOAD
    char uploadDir[kPathSize];        // UPLOAD
    char lastReceivedFile[kPathSize]; // file transfer code
    char transferFile[kPathSize];     // file transfer code
    char wavFile[kPathSize];          // WAVFILE
    char promptText[256];
    char promptDefault[256];
    char promptAnswer[256];
    char buttonTitles[kButtonCount][kButtonTitleSize];
    char buttonKeys[kButtonCount][kButtonKeySize];
    HWND windowList[kWindowListSize];
    int windowListIds[kWindowListSize];
    int windowListCount;
    int instanceNumber;
    void* droppedFilesMem;
    char* droppedFiles; // space-separated list
    ProcessRecord childProcess;
    ProcessRecord ftpServerProcess;
    int ftpServerRunning;
    ProcessRecord ftpClientProcess;
    COLORREF colorFg;
    COLORREF colorBg;
    COLORREF colorBold;
    COLORREF colorUnderline;
    COLORREF colorBlink;
    COLORREF colorReverse;
    COLORREF colorReverseBg;
    // Paths of the line-drawing font files written at start-up.
    char fontResourcePath[kPathSize]; // decfnt.fon
    char fontFilePath[kPathSize];     // decfnt.ttf
    // Modem settings of [TERM] that are kept behind the terminal
    // context, here until the main window has a per-window record of its own.
    int tapiDevice;        // TAPIDEVICE
    int useTapi;           // USETAPI
    char modemSetup[256];  // MODEMSETUP
    char modemHangup[256]; // MODEMHANGUP
    // The telnet engine's state (19 KB, so made at first use and freed with
    // the window's blocks).
    TelnetState* telnet;
    // Requests the host makes of the window (host_requests.h): one box at a
    // time, URL launches paced, what was dropped counted.
    int hostBoxShowing;
    int hostBoxesDropped;
    int hostUrlsDropped;
    long long lastHostUrlMs;
    // The X11 conventions for selections and pastes (X11SELECT): PRIMARY,
    // middle click, Shift+Insert, Ctrl+Shift+C/V, word and line clicks.
    int x11Selection;
    int altSendsEscape; // ALTESC: Alt+character sends ESC and the character
};
