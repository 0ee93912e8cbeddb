// setup.in: the list of files the setup copies into the target directory.
#pragma once
#include <string>
#include <vector>

struct FileEntry {
    std::string name;       // name in the target directory
    std::string sourceName; // name in the source directory
    bool compressed;        // stored compressed (no "!DECOMPRESS")
};

enum : int { kMaxListLine = 126, kMaxListName = 80 };

// One line of setup.in (already cut to kMaxListLine characters). A file
// entry starts with neither '"' nor '[', has '1' as its second character and
// names its file from the fifth character up to the first comma. Returns
// false for any other line and for a name that is not a plain relative path
// (empty, absolute, or with an empty, "." or ".." component), which could
// otherwise land outside the target directory.
bool ParseFileListLine(const std::string& line, FileEntry* entry);

// The name a file is stored under when compressed: "kelvane.exe" ->
// "kelvane.ex_", "a.c" -> "a.c_", "kelvane" -> "kelvane._".
std::string CompressedName(const std::string& name);

// True for a relative path whose components are all proper names.
bool IsPlainRelativePath(const std::string& path);

enum class ListResult { Ok, OpenFailed, ReadFailed };
// Reads every entry of the file at path, in file order. Lines longer than
// kMaxListLine are cut there.
ListResult ReadFileList(const char* path, std::vector<FileEntry>* entries);
// The same over text in memory (the fuzzer's way in).
void ParseFileList(const std::string& text, std::vector<FileEntry>* entries);
