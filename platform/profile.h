// Private profile files (".ini"), with the Windows semantics the settings rely on:
//
// - Section and key names match without regard to case (ASCII and the
//   Windows-1252 letters); surrounding blanks of names and values are ignored.
// - A value enclosed in a matching pair of single or double quotes is read
//   without them.
// - A missing file or key gives the default; the file is read afresh on every
//   call and never kept open.
// - A write changes only the line it concerns: a new key goes after the last
//   non-blank line of its section, a new section to the end of the file; all
//   other lines (comments, blank lines, odd spacing, CRLF or LF) stay byte for
//   byte. New lines use the line end the file already uses (LF for a new file).
// - Every write replaces the file atomically (see atomic_file.h): a failed
//   write leaves the old file whole. A write to a missing file creates it.
// - Only the first section of a name counts, as on the original system.
// - A file name without a directory names a file in the Windows directory.
#pragma once
#include <string>
#include <vector>

// Copies the value of key in section (or def when there is none; trailing
// blanks of def are dropped) into out, cut to size - 1 characters and NUL
// terminated. Returns the number of characters copied; 0 when out is null
// or size is 0.
int ProfileGetString(const char* section, const char* key, const char* def, char* out, int size,
                     const char* file);
// The same without a length limit, for callers with no fixed buffer.
std::string ProfileGetText(const char* section, const char* key, const char* def, const char* file);

// A missing key gives def. A present value is read as a plain decimal number
// (optional sign) that stops at the first non-digit; an empty or non-numeric
// value is 0. Out-of-range values saturate.
int ProfileGetInt(const char* section, const char* key, int def, const char* file);

// Sets key in section to value (cut at the first line break so a value can
// never add lines). value == nullptr deletes the key; key == nullptr deletes
// the whole section. Deleting what is not there succeeds without writing.
// Returns 1 on success, 0 on failure (bad name, unreadable file, failed write).
int ProfileWriteString(const char* section, const char* key, const char* value, const char* file);

// Section names in file order, each name once (first spelling kept).
std::vector<std::string> ProfileSectionNames(const char* file);
// Key names of the first section called section, in file order, each once.
std::vector<std::string> ProfileKeyNames(const char* section, const char* file);
