// Where things live: the stand-ins for the Windows directory, the program
// directory and the temporary directory.
#pragma once
#include <string>

// $KELVANE_WINDOWS_DIR, else $XDG_CONFIG_HOME/kelvane, else ~/.config/kelvane
// (created when missing). Empty when none can be had.
std::string WindowsDirectory();
// The directory of the running executable, with a trailing separator.
std::string ProgramDirectory();
// Where the files shipped with the program are (fonts, help, FAQ, the
// default settings): ../share/kelvane/ beside an installed program's bin/,
// else the program directory itself (a build, or an install into one
// directory). With a trailing separator.
std::string ShippedFilesDirectory(const std::string& programDir);
// $TMPDIR or /tmp, with a trailing separator.
std::string TempDirectory();
// The user's home directory, with a trailing separator: where the program
// names the root of drive C.
std::string HomeDirectory();

// Creates a new empty file with a unique name beginning with prefix in dir
// (TempDirectory() when empty), mode 0600. Returns its path, or "" on failure.
std::string MakeTempFile(const std::string& prefix, const std::string& dir = std::string());

// Appends the separator unless path is a single character or ends in one,
// as the settings do for directory values.
std::string WithTrailingSeparator(const std::string& path);
// dir + name with exactly one separator between.
std::string JoinPath(const std::string& dir, const std::string& name);
// The last component and the directory part (with its trailing separator).
std::string FileNamePart(const std::string& path);
std::string DirectoryPart(const std::string& path);
