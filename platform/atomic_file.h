// Whole-file reads and crash-safe rewrites. A rewrite goes to a temporary
// file in the same directory, is synced, and then renamed over the target,
// so readers and a crash see either the old file or the new one, never half.
#pragma once
#include <string>

#include <cstddef>

// Bigger files are refused: every file we read whole is small text.
constexpr size_t kReadWholeFileLimit = 16u << 20;

// Reads the whole file into out. Returns false (out empty, errno set) when it
// cannot be opened or read; errno ENOENT means there is no such file. A file
// that is not a regular file (a device, a pipe, a directory) is refused with
// EINVAL, one over limit bytes with EFBIG.
bool ReadWholeFile(const char* path, std::string* out, size_t limit = kReadWholeFileLimit);

// Replaces (or creates) path with contents. An existing file keeps its mode
// and, where permitted, its owner; a new file gets mode 0600. A symbolic link
// is followed, so the file it points at is replaced and the link stays. A
// file we may not write to is not replaced.
// Returns false and leaves the old file untouched on any failure. durable
// also syncs the data to disk before the rename; files that live only while
// the program runs can do without.
// errno tells why it failed.
bool ReplaceFileAtomically(const char* path, const std::string& contents, bool durable = true);

// Removes the temporary files a rewrite of path left when the process doing
// it was killed: our own (same user), named as a rewrite names them, regular
// files, last changed a minute or more before this process started (a copy
// writing right now keeps its own). Returns how many were removed.
int RemoveStaleTemporaries(const char* path);
