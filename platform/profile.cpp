#include "platform/profile.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/profile_parse.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// A bare file name means a file in the Windows directory.
std::string profilePath(const char* file) {
    if (!file || !*file) return std::string();
    if (std::strchr(file, '/')) return file;
    std::string dir = WindowsDirectory();
    return dir.empty() ? std::string() : JoinPath(dir, file);
}

// Loads file; a missing file is an empty profile. False when it exists but
// cannot be read, so a write never replaces a file it could not see.
bool loadProfile(const std::string& path, ProfileText* p) {
    p->text.clear();
    if (path.empty()) return false;
    if (!ReadWholeFile(path.c_str(), &p->text) && errno != ENOENT) return false;
    ParseProfile(p);
    return true;
}

std::string_view stripQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The value of key, or false when the file, section or key is missing.
bool lookUp(const char* section, const char* key, const char* file, std::string* out) {
    if (!section || !key) return false;
    ProfileText p;
    if (!loadProfile(profilePath(file), &p)) return false;
    int header = FindProfileSection(p, section);
    if (header < 0) return false;
    int k = FindProfileKey(p, header, key);
    if (k < 0) return false;
    const ProfileLine& l = p.lines[size_t(k)];
    *out = std::string(
        stripQuotes(std::string_view(p.text).substr(l.valueStart, l.valueEnd - l.valueStart)));
    return true;
}

std::string trimmedDefault(const char* def) {
    std::string d = def ? def : "";
    while (!d.empty() && (d.back() == ' ' || d.back() == '\t'))
        d.pop_back();
    return d;
}

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

bool validSection(const char* s) {
    return s && !hasLineBreak(s);
}

// A key must read back as the same key: no "=", and not mistaken for a
// comment or a section header.
bool validKey(const char* k) {
    std::string_view t = ProfileTrim(k);
    return !t.empty() && !hasLineBreak(t) && t.find('=') == std::string_view::npos &&
           t.front() != ';' && t.front() != '[';
}

std::string cutAtLineBreak(const char* v) {
    std::string s = v;
    size_t br = s.find_first_of("\r\n");
    if (br != std::string::npos) s.resize(br);
    return s;
}

// Makes sure the text before pos ends with a line end.
void terminateLineBefore(ProfileText* p, size_t* pos, const std::string& eol) {
    if (*pos == 0) return;
    char last = p->text[*pos - 1];
    if (last == '\n') return;
    p->text.insert(*pos, eol);
    *pos += eol.size();
}

void eraseLines(ProfileText* p, int from, int to) {
    size_t a = p->lines[size_t(from)].start;
    size_t b = p->lines[size_t(to - 1)].end;
    p->text.erase(a, b - a);
}

bool deleteSection(ProfileText* p, const char* section, bool* changed) {
    for (int h = FindProfileSection(*p, section); h >= 0; h = FindProfileSection(*p, section)) {
        eraseLines(p, h, ProfileSectionEnd(*p, h));
        ParseProfile(p);
        *changed = true;
    }
    return true;
}

bool deleteKey(ProfileText* p, const char* section, const char* key, bool* changed) {
    int h = FindProfileSection(*p, section);
    if (h < 0) return true;
    for (int k = FindProfileKey(*p, h, key); k >= 0; k = FindProfileKey(*p, h, key)) {
        eraseLines(p, k, k + 1);
        ParseProfile(p);
        *changed = true;
    }
    return true;
}

void appendSection(ProfileText* p, const char* section, const std::string& line,
                   const std::string& eol) {
    size_t pos = p->text.size();
    terminateLineBefore(p, &pos, eol);
    if (!p->lines.empty() && p->lines.back().kind != ProfileLineKind::Blank) p->text += eol;
    p->text += "[" + std::string(ProfileTrim(section)) + "]" + eol + line + eol;
}

// After the last non-blank line of the section, so trailing blank lines keep
// separating it from the next one.
void insertKey(ProfileText* p, int header, const std::string& line, const std::string& eol) {
    int last = header;
    for (int i = header + 1; i < ProfileSectionEnd(*p, header); i++)
        if (p->lines[size_t(i)].kind != ProfileLineKind::Blank) last = i;
    size_t pos = p->lines[size_t(last)].end;
    terminateLineBefore(p, &pos, eol);
    p->text.insert(pos, line + eol);
}

bool setKey(ProfileText* p, const char* section, const char* key, const char* value,
            bool* changed) {
    std::string v = cutAtLineBreak(value);
    std::string eol = ProfileLineEnd(*p);
    std::string line = std::string(ProfileTrim(key)) + "=" + v;
    int h = FindProfileSection(*p, section);
    if (h < 0) {
        appendSection(p, section, line, eol);
    } else if (int k = FindProfileKey(*p, h, key); k < 0) {
        insertKey(p, h, line, eol);
    } else {
        const ProfileLine& l = p->lines[size_t(k)];
        if (std::string_view(p->text).substr(l.afterEquals, l.textEnd - l.afterEquals) == v)
            return true;
        // Keep the key as written and the spacing around "=", replace the rest.
        p->text.replace(l.afterEquals, l.textEnd - l.afterEquals, v);
    }
    *changed = true;
    return true;
}

} // namespace

std::string ProfileGetText(const char* section, const char* key, const char* def,
                           const char* file) {
    std::string v;
    if (lookUp(section, key, file, &v)) return v;
    return trimmedDefault(def);
}

int ProfileGetString(const char* section, const char* key, const char* def, char* out, int size,
                     const char* file) {
    if (!out || size <= 0) return 0;
    std::string v = ProfileGetText(section, key, def, file);
    size_t n = std::min(v.size(), size_t(size - 1));
    std::memcpy(out, v.data(), n);
    out[n] = '\0';
    return int(n);
}

int ProfileGetInt(const char* section, const char* key, int def, const char* file) {
    std::string v;
    if (!lookUp(section, key, file, &v)) return def;
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; i++) {
        n = n * 10 + (v[i] - '0');
        if (n > 1LL + INT_MAX) n = 1LL + INT_MAX; // saturate, keep room for INT_MIN
    }
    if (negative) n = -n;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return int(n);
}

int ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    if (!validSection(section) || (key && !validKey(key))) return 0;
    std::string path = profilePath(file);
    ProfileText p;
    if (!loadProfile(path, &p)) return 0;
    bool changed = false;
    if (!key)
        deleteSection(&p, section, &changed);
    else if (!value)
        deleteKey(&p, section, key, &changed);
    else
        setKey(&p, section, key, value, &changed);
    if (!changed) return 1;
    return ReplaceFileAtomically(path.c_str(), p.text) ? 1 : 0;
}

std::vector<std::string> ProfileSectionNames(const char* file) {
    std::vector<std::string> names;
    ProfileText p;
    if (!loadProfile(profilePath(file), &p)) return names;
    for (size_t i = 0; i < p.lines.size(); i++)
        if (p.lines[i].kind == ProfileLineKind::Section &&
            FindProfileSection(p, p.lines[i].name) == int(i))
            names.emplace_back(p.lines[i].name);
    return names;
}

std::vector<std::string> ProfileKeyNames(const char* section, const char* file) {
    std::vector<std::string> names;
    ProfileText p;
    if (!section || !loadProfile(profilePath(file), &p)) return names;
    int h = FindProfileSection(p, section);
    if (h < 0) return names;
    for (int i = h + 1; i < ProfileSectionEnd(p, h); i++)
        if (p.lines[size_t(i)].kind == ProfileLineKind::Key &&
            FindProfileKey(p, h, p.lines[size_t(i)].name) == i)
            names.emplace_back(p.lines[size_t(i)].name);
    return names;
}
