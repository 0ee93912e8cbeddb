#include "platform/profile_parse.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Folds the letters of Windows-1252 to lower case.
unsigned char foldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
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

void classify(const std::string& text, ProfileLine* l) {
    std::string_view all(text);
    std::string_view line = all.substr(l->start, l->textEnd - l->start);
    std::string_view t = ProfileTrim(line);
    if (t.empty()) {
        l->kind = ProfileLineKind::Blank;
    } else if (t.front() == ';') {
        l->kind = ProfileLineKind::Comment;
    } else if (t.front() == '[') {
        size_t close = t.rfind(']');
        if (close == std::string_view::npos) {
            l->kind = ProfileLineKind::Other;
            return;
        }
        l->kind = ProfileLineKind::Section;
        l->name = ProfileTrim(t.substr(1, close - 1));
    } else if (size_t eq = line.find('='); eq != std::string_view::npos) {
        l->kind = ProfileLineKind::Key;
        l->name = ProfileTrim(line.substr(0, eq));
        size_t v = l->start + eq + 1;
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

void ParseProfile(ProfileText* p) {
    p->lines.clear();
    const std::string& t = p->text;
    size_t pos = 0;
    while (pos < t.size()) {
        ProfileLine l;
        l.start = pos;
        size_t nl = t.find('\n', pos);
        if (nl == std::string::npos) {
            l.textEnd = l.end = t.size();
        } else {
            l.end = nl + 1;
            l.textEnd = (nl > pos && t[nl - 1] == '\r') ? nl - 1 : nl;
        }
        classify(t, &l);
        p->lines.push_back(l);
        pos = l.end;
    }
}

int FindProfileSection(const ProfileText& p, std::string_view name) {
    name = ProfileTrim(name);
    for (size_t i = 0; i < p.lines.size(); i++)
        if (p.lines[i].kind == ProfileLineKind::Section && ProfileNameEqual(p.lines[i].name, name))
            return int(i);
    return -1;
}

int ProfileSectionEnd(const ProfileText& p, int header) {
    size_t i = size_t(header) + 1;
    while (i < p.lines.size() && p.lines[i].kind != ProfileLineKind::Section)
        i++;
    return int(i);
}

int FindProfileKey(const ProfileText& p, int header, std::string_view key) {
    key = ProfileTrim(key);
    int end = ProfileSectionEnd(p, header);
    for (int i = header + 1; i < end; i++)
        if (p.lines[size_t(i)].kind == ProfileLineKind::Key &&
            ProfileNameEqual(p.lines[size_t(i)].name, key))
            return i;
    return -1;
}

std::string ProfileLineEnd(const ProfileText& p) {
    for (const ProfileLine& l : p.lines)
        if (l.end > l.textEnd) return p.text.substr(l.textEnd, l.end - l.textEnd);
    return "\n";
}
