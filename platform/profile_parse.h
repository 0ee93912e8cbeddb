// The line structure of a profile file, kept as offsets into its text so a
// write can splice one line and leave every other byte where it was, and
// the structure follows a splice without parsing the whole file again.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class ProfileLineKind { Blank, Comment, Section, Key, Other };

struct ProfileLine {
    size_t start = 0;   // first byte of the line
    size_t textEnd = 0; // end of the line's text, before its line end
    size_t end = 0;     // after the line end
    ProfileLineKind kind = ProfileLineKind::Blank;
    size_t nameStart = 0; // section or key name, blanks trimmed
    size_t nameLength = 0;
    size_t valueStart = 0; // key lines: the value, blanks trimmed
    size_t valueEnd = 0;
    size_t afterEquals = 0; // key lines: first byte after "=" and its blanks
};

struct ProfileText {
    std::string text;
    std::vector<ProfileLine> lines;
};

// Splits text into lines and classifies them.
void ParseProfile(ProfileText* p);
// Replaces the bytes [from, to) of p->text with text; only the lines it
// touches are parsed again.
void ProfileSplice(ProfileText* p, size_t from, size_t to, std::string_view text);
// The section or key name of a line (a view into p.text).
std::string_view ProfileLineName(const ProfileText& p, const ProfileLine& l);

// Case-insensitive comparison of names (ASCII and Windows-1252 letters).
bool ProfileNameEqual(std::string_view a, std::string_view b);
std::string_view ProfileTrim(std::string_view s);

// Index of the header line of the first section named name, or -1.
int FindProfileSection(const ProfileText& p, std::string_view name);
// One past the last line of the section whose header is at index header.
int ProfileSectionEnd(const ProfileText& p, int header);
// Index of the first key line named key in the section at header, or -1.
int FindProfileKey(const ProfileText& p, int header, std::string_view key);
// The line end the file uses: that of its first line, LF when it has none.
std::string ProfileLineEnd(const ProfileText& p);
