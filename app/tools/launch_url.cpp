/*
 * Picks words and URLs out of a screen row and either starts the browser with them or types them
 * to the host. For a launch, the word under the pointer is cut out first, then the URL inside it,
 * and the result goes to LaunchUrl as a single argument. HostUrlAllowed is a separate check on a
 * whole URL and starts nothing itself; the launch functions here do not call it, so a caller that
 * needs the check must make it first.
 */
#include "app/tools/launch_url.h"

#include "app/keyboard/translate.h"
#include "app/net/telnet_address.h"
#include "app/session/choosers.h"
#include "app/session/session.h"
#include "app/session/start_program.h"
#include "app/session/strings.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "video/context.h"

#include <cctype>
#include <cstring>

namespace {

bool urlChar(unsigned char c) {
    return std::isalnum(c) || std::strchr("+-./:=?_~", c) != nullptr;
}

void warn(TerminalContext* ctx, int id) {
    MessageBox(ctx->session->hwndMain, LoadString(id), kAppCaption, MB_OK | MB_ICONWARNING);
}

std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":", lower-cased; ""
// when the text does not start with one.
std::string schemeOf(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < colon; ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower(url.substr(0, colon));
}

// Compares whole items, not substrings, so "http" does not match an entry "https". Spaces around
// an item and its case are ignored: "ftp, HTTPS" lists https. The scheme must already be
// lower-case, as schemeOf returns it.
bool listed(const std::string& scheme, const std::string& schemes) {
    size_t at = 0;
    while (at <= schemes.size()) {
        size_t comma = schemes.find(',', at);
        std::string item = schemes.substr(at, comma == std::string::npos ? comma : comma - at);
        while (!item.empty() && item.front() == ' ')
            item.erase(0, 1);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        if (lower(item) == scheme) return true;
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    return false;
}

// Returns false so that a check can set the reason and leave in one statement; why may be null.
bool refuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

std::string firstUrlWord(const std::string& text) {
    size_t at = text.find("://");
    if (at == std::string::npos) return std::string();
    return WordAt(text, int(at));
}

} // namespace

std::string WordAt(const std::string& line, int column) {
    // The column is checked before any indexing, so a negative one or one past the row's end gives
    // "" like a blank.
    if (column < 0 || size_t(column) >= line.size() || line[size_t(column)] == ' ') return {};
    size_t from = size_t(column), to = size_t(column);
    // Only a space ends a word, so tabs and punctuation stay in it. In "ls foo bar", column 4
    // widens to 3 .. 6 and gives "foo".
    while (from > 0 && line[from - 1] != ' ')
        --from;
    while (to < line.size() && line[to] != ' ')
        ++to;
    return line.substr(from, to - from);
}

std::string UrlInWord(const std::string& word) {
    size_t mark = word.find("://");
    if (mark == std::string::npos) return {};
    size_t from = mark;
    while (from > 0 && std::isalpha(static_cast<unsigned char>(word[from - 1])))
        --from;
    size_t to = mark + 3;
    while (to < word.size() && urlChar(static_cast<unsigned char>(word[to])))
        ++to;
    return word.substr(from, to - from);
}

bool HostUrlAllowed(const std::string& url, const std::string& schemes, std::string* why) {
    if (url.empty()) return refuse(why, "the URL is empty");
    // A program given such text as an argument could read it as an option.
    if (url[0] == '-') return refuse(why, "the URL starts with '-'");
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return refuse(why, "the URL holds a control character");
    }
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return refuse(why, "it is not a URL");
    // The test for file comes before the list, so adding file to schemes does not enable it.
    if (scheme == "file" || !listed(scheme, schemes))
        return refuse(why, "its kind of URL is not allowed");
    TelnetAddress address;
    // The parser gets why as well, so it can give its own reason for a telnet URL it rejects.
    if (scheme == "telnet" && !ParseTelnetUrl(url, &address, why)) return false;
    return true;
}

bool LaunchUrl(TerminalContext* ctx, const char* url) {
    SessionRecord* s = ctx->session;
    // Checked first, so a missing setting gets its own message instead of a failed start.
    if (!s->browserProgram[0]) {
        warn(ctx, IDS_PROGRAM_NOT_DEFINED);
        return false;
    }
    // The URL is one argument whatever it holds.
    return StartFromDirectory(ctx, s->browserProgram, {url ? url : ""}, SW_SHOW, false) == 1;
}

bool LaunchUrlAt(TerminalContext* ctx, const char* line, int column) {
    std::string text = line ? line : "";
    std::string word;
    // With no word under the pointer the user is asked, and the row's text is handed to the
    // prompt. Any answer but OK ends quietly, without a warning.
    if (column < 0 || size_t(column) >= text.size() || text[size_t(column)] == ' ') {
        if (PromptLine(ctx, "Enter URL", text.c_str()) != IDOK) return false;
        word = firstUrlWord(ctx->session->promptAnswer);
    } else {
        word = WordAt(text, column);
    }
    std::string url = UrlInWord(word);
    // Reached by a clicked word without "://" and by a typed answer without one.
    if (url.empty()) {
        warn(ctx, IDS_URL_NOT_FOUND);
        return false;
    }
    return LaunchUrl(ctx, url.c_str());
}

void SendWordAt(TerminalContext* ctx, const char* line, int column, bool withNewLine) {
    std::string word = WordAt(line ? line : "", column);
    // Returns before the newline too, so a blank sends nothing at all even with withNewLine set.
    if (word.empty()) return;
    for (char c : word)
        SendTypedChar(ctx, static_cast<unsigned char>(c));
    if (withNewLine) SendTypedChar(ctx, '\n');
}
