/*
 * Turns the lines of a setup list into FileEntry records. Text in memory and a file on disk are
 * split by separate loops, but both pass their lines to addLine, which trims them and lets
 * ParseFileListLine decide; a refused line is dropped without notice.
 */
#include "setup/file_list.h"

#include <cerrno>
#include <cstdio>
#include <memory>

bool IsPlainRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    size_t start = 0;
    // With <= a trailing slash yields a last, empty part, so "a/" is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string part = path.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = slash + 1;
    }
    return true;
}

bool ParseFileListLine(const std::string& line, FileEntry* entry) {
    if (line.size() < 5 || line[0] == '"' || line[0] == '[' || line[1] != '1') return false;
    // Without a comma find gives npos, and npos - 4 is still a count large enough to take the rest
    // of the line.
    std::string name = line.substr(4, line.find(',', 4) - 4);
    if (name.size() > kMaxListName) name.resize(kMaxListName);
    // A zero byte would end the name early wherever it is used as a C string.
    if (name.find('\0') != std::string::npos || !IsPlainRelativePath(name)) return false;
    entry->name = name;
    entry->compressed = line.find("!DECOMPRESS") == std::string::npos;
    entry->sourceName = entry->compressed ? CompressedName(name) : name;
    return true;
}

std::string CompressedName(const std::string& name) {
    size_t slash = name.rfind('/');
    size_t dot = name.rfind('.');
    // A dot before the last slash belongs to a directory: "v1.2/readme" becomes "v1.2/readme._".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + "._";
    size_t extension = name.size() - dot - 1;
    if (extension >= 3) return name.substr(0, dot + 3) + "_";
    if (extension == 0) return name + "_";
    return name.substr(0, dot + 2) + "_";
}

namespace {
void addLine(std::string line, std::vector<FileEntry>* entries) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxListLine) line.resize(kMaxListLine);
    FileEntry entry;
    if (ParseFileListLine(line, &entry)) entries->push_back(entry);
}
} // namespace

void ParseFileList(const std::string& text, std::vector<FileEntry>* entries) {
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        addLine(text.substr(start, nl - start), entries);
        start = nl + 1;
    }
}

ListResult ReadFileList(const char* path, std::vector<FileEntry>* entries) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return ListResult::OpenFailed;
    std::string line;
    int c;
    while ((c = std::fgetc(file.get())) != EOF) {
        if (c == '\n') {
            addLine(line, entries);
            line.clear();
        } else if (line.size() <= kMaxListLine) {
            // Up to 127 characters are kept, one over the limit, so that a '\r' after 126 of them
            // still reaches addLine and is removed there.
            line += char(c);
        }
    }
    // Entries found before a read error stay in the vector.
    if (std::ferror(file.get())) return ListResult::ReadFailed;
    if (!line.empty()) addLine(line, entries);
    return ListResult::Ok;
}
