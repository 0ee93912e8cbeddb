// The settings file: where it is found, read-only mode, and the one write
// operation through which every profile file is written.
#pragma once
#include <cstddef>

struct TerminalContext;

constexpr const char* kSettingsFileName = "kelvane.ini";
constexpr const char* kTermSection = "TERM";
constexpr const char* kNoWindowsDirText =
    "Kelvane cannot find the Windows Directory!\nThis is a fatal error condition!";

// Steps of the search that need no session: the candidate in the Windows
// directory, the program directory's file when the candidate's [TERM]
// ModemSetup is empty, then INIFILE of that file followed once. Returns 0
// (out empty) when windowsDir is empty. The program directory's file is
// taken only when it exists or the directory can take it, so an installed
// program whose directory is not writable keeps its settings in the
// Windows directory instead of losing them at every exit.
int FindSettingsFile(const char* programDir, const char* windowsDir, char* out, std::size_t size);

// First start: when the Windows directory holds no settings file yet and the
// program directory holds the shipped default (its [TERM] ModemSetup set),
// that file is copied into the Windows directory, so the markers and example
// hosts are there and the program's own directory is never written to.
// Returns 1 when a copy was made.
int SeedSettingsFile(const char* programDir, const char* windowsDir);

// Fills the session's programDir (when still empty) and iniPath, seeding the
// Windows directory's file first. When there
// is no Windows directory shows the fatal message and returns 0.
// The command line (its -i option replaces iniPath) is parsed after this and
// before DecideReadOnly.
int LocateSettingsFile(TerminalContext* ctx);
// Reads READONLYINI from the chosen file; non-zero switches read-only mode on.
int DecideReadOnly(TerminalContext* ctx);

// Read-only mode: decided once per run; tests may set it.
bool SettingsReadOnly();
void SetSettingsReadOnly(bool on);

// The one write of a profile key (arguments as the profile write: a null
// value deletes the key, a null key the section). Does nothing and returns 0
// in read-only mode; otherwise returns the profile write's result.
int SettingsWrite(const char* section, const char* key, const char* value, const char* file);
// The same for an integer value written with "%d".
int SettingsWriteInt(const char* section, const char* key, int value, const char* file);
