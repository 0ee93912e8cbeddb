// The text files behind the host lists: the host names after the
// [Phone Directory] line of the settings file, and the entries of bbs.txt.
#pragma once
#include <string>
#include <vector>

constexpr const char* kPhoneDirectoryMarker = "[Phone Directory]";
constexpr int kListLineSize = 254; // longest line read; the rest is cut off
constexpr int kBbsTextChars = 54;
constexpr int kBbsAddressChars = 21;

// Every section header after the line that begins with the marker, in file
// order. Returns 0 when the file cannot be opened (hosts left empty).
int ReadPhoneDirectoryHosts(const char* iniPath, std::vector<std::string>* hosts);

struct BbsEntry {
    std::string text;    // characters 1 to 54, trailing blanks removed
    std::string address; // characters 55 to 75, blanks removed
};
// Entries up to the end of the file or the first empty line. CR characters
// are ignored. Returns 0 when the file cannot be opened or read.
int ReadBbsFile(const char* path, std::vector<BbsEntry>* entries);
