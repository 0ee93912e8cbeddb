#include "platform/profile.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/profile_parse.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <sys/stat.h>

namespace {

// A bare file name means a file in the Windows directory.
std::string profilePath(const char* file) {
    if (!file || !*file) return std::string();
    if (std::strchr(file, '/')) return file;
    std::string dir = WindowsDirectory();
    return dir.empty() ? std::string() : JoinPath(dir, file);
}

// What tells a file changed on disk since we read or wrote it.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1; // -1: no such file
    timespec modified{};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileIdentity identityOf(const std::string& path) {
    FileIdentity id;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return id;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

// A parsed file, kept while its identity stays. File times tick coarsely,
// so a file changed within the last moment may change again unseen: such
// an entry is read again next time.
struct CachedProfile {
    FileIdentity identity;
    bool trusted = false;
    bool dirty = false; // changed in a batch, not yet written
    ProfileText profile;
};

constexpr size_t kCachedFiles = 8;

struct ProfileCache {
    std::map<std::string, CachedProfile> files;
    int batchDepth = 0;
};

ProfileCache& cache() {
    static ProfileCache c;
    return c;
}

bool settled(const FileIdentity& id) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return id.size < 0 || now.tv_sec - id.modified.tv_sec >= 2;
}

// The parsed file; a missing file is an empty profile. Null when it exists
// but cannot be read (or is refused), so a write never replaces a file it
// could not see.
ProfileText* loadProfile(const std::string& path) {
    if (path.empty()) return nullptr;
    ProfileCache& c = cache();
    auto it = c.files.find(path);
    if (it != c.files.end()) {
        if (it->second.dirty) return &it->second.profile;
        if (it->second.trusted && it->second.identity == identityOf(path))
            return &it->second.profile;
        c.files.erase(it);
    }
    FileIdentity before = identityOf(path);
    ProfileText p;
    if (!ReadWholeFile(path.c_str(), &p.text) && errno != ENOENT) return nullptr;
    ParseProfile(&p);
    if (c.files.size() >= kCachedFiles && c.batchDepth == 0) c.files.clear();
    CachedProfile& entry = c.files[path];
    entry.profile = std::move(p);
    entry.identity = before;
    entry.trusted = settled(before) && identityOf(path) == before;
    return &entry.profile;
}

// Writes the cached text of path; afterwards the entry stands for the file
// we wrote, or is dropped when the write failed.
bool storeProfile(const std::string& path) {
    ProfileCache& c = cache();
    auto it = c.files.find(path);
    if (it == c.files.end()) return false;
    it->second.dirty = false;
    if (!ReplaceFileAtomically(path.c_str(), it->second.profile.text)) {
        c.files.erase(it);
        return false;
    }
    it->second.identity = identityOf(path);
    it->second.trusted = true;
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
    const ProfileText* loaded = loadProfile(profilePath(file));
    if (!loaded) return false;
    const ProfileText& p = *loaded;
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

// What goes before new text at pos so the line before it is ended.
std::string lineEndBefore(const ProfileText& p, size_t pos, const std::string& eol) {
    return pos == 0 || p.text[pos - 1] == '\n' ? std::string() : eol;
}

void eraseLines(ProfileText* p, int from, int to) {
    size_t a = p->lines[size_t(from)].start;
    size_t b = p->lines[size_t(to - 1)].end;
    ProfileSplice(p, a, b, "");
}

bool deleteSection(ProfileText* p, const char* section, bool* changed) {
    for (int h = FindProfileSection(*p, section); h >= 0; h = FindProfileSection(*p, section)) {
        eraseLines(p, h, ProfileSectionEnd(*p, h));
        *changed = true;
    }
    return true;
}

bool deleteKey(ProfileText* p, const char* section, const char* key, bool* changed) {
    int h = FindProfileSection(*p, section);
    if (h < 0) return true;
    for (int k = FindProfileKey(*p, h, key); k >= 0; k = FindProfileKey(*p, h, key)) {
        eraseLines(p, k, k + 1);
        *changed = true;
    }
    return true;
}

void appendSection(ProfileText* p, const char* section, const std::string& line,
                   const std::string& eol) {
    size_t pos = p->text.size();
    std::string add = lineEndBefore(*p, pos, eol);
    if (!p->lines.empty() && p->lines.back().kind != ProfileLineKind::Blank) add += eol;
    add += "[" + std::string(ProfileTrim(section)) + "]" + eol + line + eol;
    ProfileSplice(p, pos, pos, add);
}

// After the last non-blank line of the section, so trailing blank lines keep
// separating it from the next one.
void insertKey(ProfileText* p, int header, const std::string& line, const std::string& eol) {
    int last = header;
    for (int i = header + 1; i < ProfileSectionEnd(*p, header); i++)
        if (p->lines[size_t(i)].kind != ProfileLineKind::Blank) last = i;
    size_t pos = p->lines[size_t(last)].end;
    ProfileSplice(p, pos, pos, lineEndBefore(*p, pos, eol) + line + eol);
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
        ProfileSplice(p, l.afterEquals, l.textEnd, v);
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
    ProfileText* p = loadProfile(path);
    if (!p) return 0;
    bool changed = false;
    if (!key)
        deleteSection(p, section, &changed);
    else if (!value)
        deleteKey(p, section, key, &changed);
    else
        setKey(p, section, key, value, &changed);
    if (!changed) return 1;
    if (cache().batchDepth > 0) {
        cache().files[path].dirty = true;
        return 1;
    }
    return storeProfile(path) ? 1 : 0;
}

void ProfileBeginBatch() {
    cache().batchDepth++;
}

bool ProfileEndBatch() {
    ProfileCache& c = cache();
    if (c.batchDepth == 0 || --c.batchDepth > 0) return true;
    bool ok = true;
    std::vector<std::string> dirty;
    for (auto& [path, entry] : c.files)
        if (entry.dirty) dirty.push_back(path);
    for (const std::string& path : dirty)
        ok = storeProfile(path) && ok;
    return ok;
}

bool ProfileFileUsable(const char* file) {
    std::string path = profilePath(file);
    return !path.empty() && loadProfile(path) != nullptr;
}

std::vector<std::string> ProfileSectionNames(const char* file) {
    std::vector<std::string> names;
    const ProfileText* loaded = loadProfile(profilePath(file));
    if (!loaded) return names;
    const ProfileText& p = *loaded;
    for (size_t i = 0; i < p.lines.size(); i++)
        if (p.lines[i].kind == ProfileLineKind::Section &&
            FindProfileSection(p, ProfileLineName(p, p.lines[i])) == int(i))
            names.emplace_back(ProfileLineName(p, p.lines[i]));
    return names;
}

std::vector<std::string> ProfileKeyNames(const char* section, const char* file) {
    std::vector<std::string> names;
    const ProfileText* loaded = section ? loadProfile(profilePath(file)) : nullptr;
    if (!loaded) return names;
    const ProfileText& p = *loaded;
    int h = FindProfileSection(p, section);
    if (h < 0) return names;
    for (int i = h + 1; i < ProfileSectionEnd(p, h); i++)
        if (p.lines[size_t(i)].kind == ProfileLineKind::Key &&
            FindProfileKey(p, h, ProfileLineName(p, p.lines[size_t(i)])) == i)
            names.emplace_back(ProfileLineName(p, p.lines[size_t(i)]));
    return names;
}
