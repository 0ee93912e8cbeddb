/*
 * Reads two kinds of text file into host lists, one by section headers and one by fixed columns.
 * Both readers empty the result first and take lines from the same helper, which reports a read
 * error separately from the end of the file. After such an error they return 0, but entries
 * gathered so far stay in the list.
 */
#include "app/settings/dialogs/host_lists.h"

#include <cstdio>
#include <cstring>

namespace {

// One line without its LF and CRs, cut to kListLineSize characters. Returns
// false at the end of the file; *failed is set on a read error.
bool readLine(std::FILE* f, std::string* line, bool* failed) {
    line->clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (c == '\r') continue;
        // The rest of a long line is still consumed, so the next call starts on a new line.
        if (int(line->size()) < kListLineSize) line->push_back(char(c));
    }
    if (std::ferror(f)) *failed = true;
    // A last line without LF still counts; false means nothing was left to read.
    return any;
}

std::string trimmedRight(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string trimmed(const std::string& s) {
    std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : trimmedRight(s.substr(a));
}

} // namespace

int ReadPhoneDirectoryHosts(const char* iniPath, std::vector<std::string>* hosts) {
    hosts->clear();
    std::FILE* f = iniPath && *iniPath ? std::fopen(iniPath, "rb") : nullptr;
    if (!f) return 0;
    std::string line;
    bool failed = false, listing = false;
    std::size_t markerLength = std::strlen(kPhoneDirectoryMarker);
    while (readLine(f, &line, &failed)) {
        if (!listing) {
            // Text after the marker does not matter, and the marker line itself is not taken as a
            // host.
            listing = line.compare(0, markerLength, kPhoneDirectoryMarker) == 0;
            continue;
        }
        std::size_t close = line.find(']');
        if (line.empty() || line[0] != '[' || close == std::string::npos) continue;
        // For "[abc]" the bracket is at 4, so three characters from 1 give "abc".
        hosts->push_back(line.substr(1, close - 1));
    }
    std::fclose(f);
    return failed ? 0 : 1;
}

int ReadBbsFile(const char* path, std::vector<BbsEntry>* entries) {
    entries->clear();
    std::FILE* f = path && *path ? std::fopen(path, "rb") : nullptr;
    if (!f) return 0;
    std::string line;
    bool failed = false;
    while (readLine(f, &line, &failed)) {
        // Trimming comes before the test, so a line of blanks ends the list too.
        line = trimmedRight(line);
        if (line.empty()) break;
        BbsEntry e;
        e.text = trimmedRight(line.substr(0, kBbsTextChars));
        // Taking a substring from beyond the end would throw, so shorter lines get an empty
        // address. A line of 60 characters gives 54 of text and 6 of address.
        if (line.size() > std::size_t(kBbsTextChars))
            e.address = trimmed(line.substr(kBbsTextChars, kBbsAddressChars));
        entries->push_back(e);
    }
    std::fclose(f);
    return failed ? 0 : 1;
}
