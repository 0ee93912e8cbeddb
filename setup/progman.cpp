/*
 * Carries out Program Manager's group commands by writing freedesktop menu files. ProgmanConnect
 * prepares the directories, and ProgmanExecute takes command texts apart and hands each command to
 * its function, which works on the conversation's current group. A group consists of a .directory
 * file, numbered .desktop files and a .menu file; the last marks the group as existing. The files
 * are the only lasting record, so the item list is read from the directory whenever it is needed.
 * ProgmanArgument, FormatAddItem and BatchCommands build texts in the form the parser expects.
 */
#include "setup/progman.h"

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "setup/target.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    // A relative value is treated as unset; UserMenuPlaces then uses its default under the home
    // directory.
    return v && v[0] == '/' ? std::string(v) : std::string();
}

// A group name as part of a file name: letters, digits and '-' stay, every
// other byte is written as "_xx", so two names never share files.
std::string groupId(const std::string& group) {
    std::string id = "kelvane-";
    // The bytes must be unsigned, or one above 0x7f would print as a negative number with too many
    // digits. The underscore is itself encoded, as "_5f", which keeps the result unambiguous: "My
    // Group" gives "kelvane-My_20Group".
    for (unsigned char c : group) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-') {
            id += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", c);
            id += hex;
        }
    }
    return id;
}

std::string xmlEscaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A desktop entry's string value: no raw line breaks, backslashes escaped.
std::string entryValue(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The program path as one quoted Exec argument; the entry's own string
// escaping comes on top.
std::string execArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        // Inside a quoted Exec argument these four characters need a backslash, and '%' is doubled
        // because it introduces a field code. Quoting has to come before entryValue, which doubles
        // the new backslashes: /opt/a$b ends as "/opt/a\\$b" in the file.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return entryValue(quoted);
}

// Accepts the prefix, one to six digits and ".desktop". The digits keep groups apart whose names
// begin alike: "kelvane-A-1-2.desktop" belongs to group "A-1", and for group "A" the remainder
// "1-2" is not a number. Six digits also fit an int, on which itemNumber relies.
bool isItemOf(const std::string& file, const std::string& prefix) {
    if (file.size() <= prefix.size() + 8 || file.compare(0, prefix.size(), prefix) != 0 ||
        file.compare(file.size() - 8, 8, ".desktop") != 0)
        return false;
    std::string number = file.substr(prefix.size(), file.size() - 8 - prefix.size());
    return number.size() <= 6 &&
           std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Only for names that passed isItemOf; atoi stops at the dot of ".desktop".
int itemNumber(const std::string& file, const std::string& prefix) {
    return std::atoi(file.c_str() + prefix.size());
}

std::string menuText(const std::string& id, const std::vector<std::string>& items) {
    std::string text = "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
                       " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
                       "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n    <Name>" +
                       xmlEscaped(id) + "</Name>\n    <Directory>" + xmlEscaped(id) +
                       ".directory</Directory>\n    <Include>\n";
    for (const std::string& item : items)
        text += "      <Filename>" + xmlEscaped(item) + "</Filename>\n";
    text += "    </Include>\n  </Menu>\n</Menu>\n";
    return text;
}

// Builds the whole menu anew from the item files on disk, so it must run after an item file has
// been written, or that item would be absent from the menu.
bool writeMenu(const MenuPlaces& places, const std::string& group) {
    return ReplaceFileAtomically(GroupMenuFile(places, group).c_str(),
                                 menuText(groupId(group), GroupItemFiles(places, group)));
}

bool createGroup(ProgmanConversation* conv, const std::string& group) {
    std::string id = groupId(group);
    std::string directory =
        "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + entryValue(group) + "\n";
    // The menu file comes last, so GroupExists turns true only after the .directory file is in
    // place.
    if (!ReplaceFileAtomically(JoinPath(conv->places.directories, id + ".directory").c_str(),
                               directory) ||
        !writeMenu(conv->places, group))
        return false;
    conv->currentGroup = group;
    return true;
}

bool deleteGroup(ProgmanConversation* conv, const std::string& group) {
    if (!GroupExists(conv->places, group)) return false;
    std::string id = groupId(group);
    // The items are listed and removed first and the menu file last, so a deletion cut short
    // leaves a group that still exists and can be deleted again.
    for (const std::string& item : GroupItemFiles(conv->places, group))
        ::unlink(JoinPath(conv->places.applications, item).c_str());
    ::unlink(JoinPath(conv->places.directories, id + ".directory").c_str());
    ::unlink(GroupMenuFile(conv->places, group).c_str());
    if (conv->currentGroup == group) conv->currentGroup.clear();
    return true;
}

bool showGroup(ProgmanConversation* conv, const std::vector<std::string>& args) {
    if (args.empty() || !GroupExists(conv->places, args[0])) return false;
    conv->currentGroup = args[0];
    return true;
}

// The values are taken by position, as FormatAddItem writes them: 0 the program, 1 the name, 4 and
// 5 the place, 6 the working directory. It fails without a current group, so CreateGroup or
// ShowGroup must come first.
bool addItem(ProgmanConversation* conv, const std::vector<std::string>& args) {
    const std::string& group = conv->currentGroup;
    if (args.empty() || args[0].empty() || group.empty() || !GroupExists(conv->places, group))
        return false;
    // Trailing values may be left out; they read as empty.
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::string(); };
    std::string prefix = groupId(group) + "-";
    int next = 1;
    // One more than the highest number, not the count, so gaps are not filled and no existing item
    // is overwritten: items 1 and 3 give 4.
    for (const std::string& item : GroupItemFiles(conv->places, group))
        next = std::max(next, itemNumber(item, prefix) + 1);
    std::string name = arg(1).empty() ? FileNamePart(args[0]) : arg(1);
    std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + entryValue(name) +
                        "\nExec=" + execArgument(args[0]) + "\n";
    if (!arg(6).empty()) entry += "Path=" + entryValue(arg(6)) + "\n";
    entry += "Terminal=false\n";
    // Program Manager's icon place, kept for whoever lays the items out.
    entry += "X-Kelvane-Position=" + entryValue(arg(4)) + "," + entryValue(arg(5)) + "\n";
    std::string file = prefix + std::to_string(next) + ".desktop";
    return ReplaceFileAtomically(JoinPath(conv->places.applications, file).c_str(), entry) &&
           writeMenu(conv->places, group);
}

// Splits "a,"b,c",d" into its values; a doubled quote inside quotes is one.
std::vector<std::string> splitArguments(const std::string& s) {
    // Starts with one empty value, so the result is not empty even for empty text, and empty
    // places between commas are kept because the position gives a value its meaning.
    std::vector<std::string> args(1);
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' && quoted && i + 1 < s.size() && s[i + 1] == '"') {
            args.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            args.emplace_back();
        } else {
            args.back() += c;
        }
    }
    return args;
}

bool runCommand(ProgmanConversation* conv, const std::string& name,
                const std::vector<std::string>& args) {
    if (name == "CreateGroup")
        return !args.empty() && !args[0].empty() && createGroup(conv, args[0]);
    if (name == "DeleteGroup") return !args.empty() && deleteGroup(conv, args[0]);
    if (name == "ShowGroup") return showGroup(conv, args);
    if (name == "AddItem") return addItem(conv, args);
    return false;
}

// Finds the ')' that closes the argument list, outside quotes.
size_t closingParenthesis(const std::string& text, size_t from) {
    bool quoted = false;
    for (size_t i = from; i < text.size(); ++i) {
        // A doubled quote switches the state twice and leaves it as it was, so it needs no case of
        // its own.
        if (text[i] == '"')
            quoted = !quoted;
        else if (text[i] == ')' && !quoted)
            return i;
    }
    return std::string::npos;
}

} // namespace

MenuPlaces UserMenuPlaces() {
    std::string home = HomeDirectory();
    std::string data = env("XDG_DATA_HOME"), config = env("XDG_CONFIG_HOME");
    if (data.empty()) data = home + ".local/share";
    if (config.empty()) config = home + ".config";
    return {JoinPath(data, "applications"), JoinPath(data, "desktop-directories"),
            JoinPath(config, "menus/applications-merged")};
}

bool ProgmanConnect(ProgmanConversation* conv, const MenuPlaces& places) {
    conv->places = places;
    conv->currentGroup.clear();
    conv->lastError = 0;
    if (MakeDirectories(places.applications) && MakeDirectories(places.directories) &&
        MakeDirectories(places.menus))
        return true;
    conv->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return false;
}

// Runs commands one after another and stops at the first that is malformed or fails; those before
// it keep their effect. For "[CreateGroup(Kelvane)]" the '(' is at 12 and the ')' at 20, so the
// name is the 11 characters from 1, and i moves to 22, the end. Empty text succeeds.
bool ProgmanExecute(ProgmanConversation* conv, const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '[') break;
        size_t open = text.find('(', i);
        size_t close = open == std::string::npos ? open : closingParenthesis(text, open + 1);
        // The missing ')' is tested first, since npos + 1 would wrap round to 0.
        if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ']') break;
        std::string name = text.substr(i + 1, open - i - 1);
        if (!runCommand(conv, name, splitArguments(text.substr(open + 1, close - open - 1)))) break;
        i = close + 2;
    }
    if (i == text.size()) return true;
    conv->lastError = DMLERR_NOTPROCESSED;
    return false;
}

std::string GroupMenuFile(const MenuPlaces& places, const std::string& group) {
    return JoinPath(places.menus, groupId(group) + ".menu");
}

bool GroupExists(const MenuPlaces& places, const std::string& group) {
    return ::access(GroupMenuFile(places, group).c_str(), F_OK) == 0;
}

std::vector<std::string> GroupItemFiles(const MenuPlaces& places, const std::string& group) {
    std::string prefix = groupId(group) + "-";
    std::vector<std::string> items;
    if (DIR* dir = ::opendir(places.applications.c_str())) {
        while (dirent* e = ::readdir(dir))
            if (isItemOf(e->d_name, prefix)) items.emplace_back(e->d_name);
        ::closedir(dir);
    }
    // readdir gives no useful order. Comparing numbers instead of text puts item 10 after item 9.
    std::sort(items.begin(), items.end(), [&](const std::string& a, const std::string& b) {
        return itemNumber(a, prefix) < itemNumber(b, prefix);
    });
    return items;
}

std::string ProgmanArgument(const std::string& s) {
    // These characters have a meaning in a command text. Quoting hides them from
    // closingParenthesis and splitArguments, and the latter turns a doubled quote back into one:
    // a"b travels as "a""b".
    if (s.find_first_of(",()[]\"") == std::string::npos) return s;
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::string FormatAddItem(const std::string& command, const std::string& name, int x, int y,
                          const std::string& directory) {
    auto value = ProgmanArgument;
    return "[AddItem(" + value(command) + "," + value(name) + ",,," + std::to_string(x) + "," +
           std::to_string(y) + "," + value(directory) + ",,)]";
}

std::vector<std::string> BatchCommands(const std::vector<std::string>& commands, size_t limit) {
    std::vector<std::string> texts;
    for (const std::string& command : commands) {
        // The extra 1 leaves room for the closing zero: with a limit of 1024, a text of 1000 takes
        // 23 more characters but not 24. Commands are not split, so one longer than the limit gets
        // a text to itself.
        if (texts.empty() || texts.back().size() + command.size() + 1 > limit) texts.emplace_back();
        texts.back() += command;
    }
    return texts;
}
