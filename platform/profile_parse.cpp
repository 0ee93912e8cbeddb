/*
 * Turns the text of a profile into a list of lines, each a kind with offsets, and answers lookups
 * by walking that list. A full parse builds the list; a splice changes the text, parses the lines
 * around the change again and moves the offsets of those behind it. Text and lines must change
 * together: an edit to the text alone leaves stale offsets. A lookup goes from section header to
 * key and gives indexes that hold until the next parse or splice.
 */
#include "platform/profile_parse.h"

#include <algorithm>

namespace {

// A line's text holds no '\n', so it is not tested here. '\r' is, so a stray one at the edge of a
// name or value is trimmed.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Folds the letters of Windows-1252 to lower case.
unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // These capitals sit 32 below their small forms. 0xD7, the multiplication sign, is no letter:
    // adding 32 would make it equal to 0xF7, the division sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
    case 0x8A:
        return 0x9A; // S caron
    case 0x8C:
        return 0x9C; // OE
    case 0x8E:
        return 0x9E; // Z caron
    case 0x9F:
        return 0xFF; // Y diaeresis
    default:
        return c;
    }
}

// name must be a view into text, not a copy, since its offset comes from subtracting the two data
// pointers.
void setName(const std::string& text, ProfileLine* l, std::string_view name) {
    l->nameStart = size_t(name.data() - text.data());
    l->nameLength = name.size();
}

// The order of the tests decides: "; a=b" is a comment and "[a=b]" a section, though both hold
// "=". Offsets the kind does not use stay 0.
void classify(const std::string& text, ProfileLine* l) {
    std::string_view all(text);
    std::string_view line = all.substr(l->start, l->textEnd - l->start);
    std::string_view t = ProfileTrim(line);
    if (t.empty()) {
        l->kind = ProfileLineKind::Blank;
    } else if (t.front() == ';') {
        l->kind = ProfileLineKind::Comment;
    } else if (t.front() == '[') {
        // The last bracket closes the name, so "[a]b]" gives "a]b". Without one, even "[a=b" is
        // Other, not a key.
        size_t close = t.rfind(']');
        if (close == std::string_view::npos) {
            l->kind = ProfileLineKind::Other;
            return;
        }
        l->kind = ProfileLineKind::Section;
        setName(text, l, ProfileTrim(t.substr(1, close - 1)));
    } else if (size_t eq = line.find('='); eq != std::string_view::npos) {
        l->kind = ProfileLineKind::Key;
        setName(text, l, ProfileTrim(line.substr(0, eq)));
        size_t v = l->start + eq + 1;
        // For "k =  v " at offset 0, "=" is at 2, the value spans 5 to 6 and textEnd is 7. A value
        // of blanks alone ends with valueStart and valueEnd both at textEnd.
        while (v < l->textEnd && isBlank(text[v]))
            v++;
        l->afterEquals = v;
        size_t e = l->textEnd;
        while (e > v && isBlank(text[e - 1]))
            e--;
        l->valueStart = v;
        l->valueEnd = e;
    } else {
        l->kind = ProfileLineKind::Other;
    }
}

} // namespace

std::string_view ProfileTrim(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool ProfileNameEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (foldCase((unsigned char)a[i]) != foldCase((unsigned char)b[i])) return false;
    return true;
}

namespace {
// Parses the lines of [pos, stop) into out; pos and stop are line starts.
void parseLines(const std::string& t, size_t pos, size_t stop, std::vector<ProfileLine>* out) {
    while (pos < stop) {
        ProfileLine l;
        l.start = pos;
        size_t nl = t.find('\n', pos);
        if (nl == std::string::npos) {
            l.textEnd = l.end = t.size();
        } else {
            l.end = nl + 1;
            // nl > pos keeps an empty line from looking at a byte before its own start. "a\r\n" at
            // 0 gives textEnd 1 and end 3.
            l.textEnd = (nl > pos && t[nl - 1] == '\r') ? nl - 1 : nl;
        }
        classify(t, &l);
        out->push_back(l);
        pos = l.end;
    }
}

void shift(ProfileLine* l, ptrdiff_t delta) {
    for (size_t* at : {&l->start, &l->textEnd, &l->end, &l->nameStart, &l->valueStart, &l->valueEnd,
                       &l->afterEquals})
        *at = size_t(ptrdiff_t(*at) + delta);
}
} // namespace

void ParseProfile(ProfileText* p) {
    p->lines.clear();
    parseLines(p->text, 0, p->text.size(), &p->lines);
}

// Needs from <= to <= the text size, and lines that match the text as it stands.
void ProfileSplice(ProfileText* p, size_t from, size_t to, std::string_view text) {
    std::vector<ProfileLine>& lines = p->lines;
    auto startsAfter = [&](size_t pos) {
        return size_t(std::upper_bound(lines.begin(), lines.end(), pos,
                                       [](size_t v, const ProfileLine& l) { return v < l.start; }) -
                      lines.begin());
    };
    // The lines holding [from, to], and the one after: new text without a
    // line end there joins it.
    size_t first = startsAfter(from);
    first = first > 0 ? first - 1 : 0;
    // With four-byte lines at 0, 4 and 8, replacing [6, 7) gives first 1 and last 3, so the lines
    // at 4 and 8 are parsed again.
    size_t last = std::min(startsAfter(to) + 1, lines.size());
    size_t regionStart = lines.empty() ? 0 : lines[first].start;
    // Measured before the text changes; delta then carries this end over to the new text.
    size_t regionEnd = last > 0 ? lines[last - 1].end : p->text.size();
    p->text.replace(from, to - from, text);
    ptrdiff_t delta = ptrdiff_t(text.size()) - ptrdiff_t(to - from);
    std::vector<ProfileLine> fresh;
    parseLines(p->text, regionStart, size_t(ptrdiff_t(regionEnd) + delta), &fresh);
    // Must come before the erase, while last still indexes the first untouched line.
    for (size_t i = last; i < lines.size(); i++)
        shift(&lines[i], delta);
    lines.erase(lines.begin() + ptrdiff_t(first), lines.begin() + ptrdiff_t(last));
    lines.insert(lines.begin() + ptrdiff_t(first), fresh.begin(), fresh.end());
}

// Meant for section and key lines. The view can dangle once p.text is changed by a splice.
std::string_view ProfileLineName(const ProfileText& p, const ProfileLine& l) {
    return std::string_view(p.text).substr(l.nameStart, l.nameLength);
}

int FindProfileSection(const ProfileText& p, std::string_view name) {
    name = ProfileTrim(name);
    for (size_t i = 0; i < p.lines.size(); i++)
        if (p.lines[i].kind == ProfileLineKind::Section &&
            ProfileNameEqual(ProfileLineName(p, p.lines[i]), name))
            return int(i);
    return -1;
}

// For "[A]", "x=1", a blank line and "[B]", header 0 gives 3: trailing blank lines belong to the
// section. The last section ends at the line count.
int ProfileSectionEnd(const ProfileText& p, int header) {
    size_t i = size_t(header) + 1;
    while (i < p.lines.size() && p.lines[i].kind != ProfileLineKind::Section)
        i++;
    return int(i);
}

// Rule out a header of -1 first: the scan would then cover the lines before the first section.
int FindProfileKey(const ProfileText& p, int header, std::string_view key) {
    key = ProfileTrim(key);
    int end = ProfileSectionEnd(p, header);
    for (int i = header + 1; i < end; i++)
        if (p.lines[size_t(i)].kind == ProfileLineKind::Key &&
            ProfileNameEqual(ProfileLineName(p, p.lines[size_t(i)]), key))
            return i;
    return -1;
}

std::string ProfileLineEnd(const ProfileText& p) {
    for (const ProfileLine& l : p.lines)
        if (l.end > l.textEnd) return p.text.substr(l.textEnd, l.end - l.textEnd);
    return "\n";
}
