// URLs and words on the screen: "Launch this URL" hands a URL under the
// pointer to the browser, "Send this string" types the word to the host.
// The browser is started with the URL as its one argument; browsers are not
// driven by any conversation protocol here.
#pragma once
#include <string>

struct TerminalContext;

// Starts BROWSER with url. An empty BROWSER shows 3018; a browser that does
// not start shows "Cannot launch %s". Returns true when it started.
bool LaunchUrl(TerminalContext* ctx, const char* url);
// The URL in the blank-delimited word at column of line (the row's text);
// on a blank the user is asked for it. No "://" shows 3132.
bool LaunchUrlAt(TerminalContext* ctx, const char* line, int column);
// Types the word at column (nothing on a blank), then LF when asked.
void SendWordAt(TerminalContext* ctx, const char* line, int column, bool withNewLine);

// What a host may ask to have opened (notification 932 with 0): a URL whose
// scheme is in schemes (comma-separated, any case; file is never taken),
// with no control byte, not starting with '-', and for telnet a URL the
// command line would accept. On refusal *why says what was wrong.
constexpr const char* kDefaultHostUrlSchemes = "http,https,ftp,telnet,mailto";
bool HostUrlAllowed(const std::string& url, const std::string& schemes, std::string* why);

// The blank-delimited word around column; "" when the column holds a blank.
std::string WordAt(const std::string& line, int column);
// The URL inside word: from the letters just before "://" over the URL
// characters after it; "" when the word has no "://".
std::string UrlInWord(const std::string& word);
