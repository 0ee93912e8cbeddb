// The transcript format: cases of host bytes and what the dump must show.
//
//   # comment
//   === case name
//   args -e 3 -r 5          extra zelvideo-dump arguments
//   nosplit                 do not also replay the input byte by byte
//   in ab\e[2Jcd            input bytes (\e \b \r \n \t \s \\ \" \xHH); lines join
//   size 24 80
//   row 0 |text|            row text, trailing blanks ignored
//   cursor 0 5
//   attr 1 5 bold fg=white bg=default
//                           CellAttr of one cell, in words (any order) or hex
//   notify 921 send-string "\e[0n"
//                           the notifications, all of them, in order (the
//                           name is optional and must be the number's)
//   nonotify                no notification at all
//   printer "bytes"
//   status 6 "text"         a status bar text (with args --status-bar), in order
//
// What the main program does between blocks, and state the dump does not
// print, runs the case inside the test instead of through the tool:
//   hold                    the screen is held while the bytes arrive
//   resume                  then hold is cleared and the kept bytes fed
//   held "bytes"            the bytes kept while held
//   scrollback 5            lines in the scrollback
//   sbline 0 |text|         a scrollback line (0 the oldest)
//   palette 14 00030201     a palette entry (COLORREF, 0x00BBGGRR)
#pragma once
#include <string>
#include <vector>

struct TranscriptCase {
    std::string file;
    int line = 0;
    std::string name;
    std::vector<std::string> args;
    bool split = true;
    bool hold = false;
    bool resume = false;
    bool inProcess = false; // set by hold and the in-process expectations
    std::string input;
    std::vector<std::string> expect; // expectation lines as written
};

// A cell attribute in words: "fg=NAME bg=NAME" then the set flags (bold,
// underline, blink, reverse, graphics, pc-graphics, protected, selected)
// and the SCO colour pairs when set. Colours are the PC colours 0-7 by
// name, the palette slots 8-15 by theirs; fg 15 and bg 14 read "default".
std::string DescribeAttr(unsigned attr);
// The same words in a fixed order, for comparing a written expectation.
std::string SortedWords(const std::string& words);

// Unescapes \e \r \n \t \\ \" \xHH; returns false on a bad escape.
bool Unescape(const std::string& text, std::string* out);
// Reads every case of one file; errors name the file and line.
bool ReadTranscript(const std::string& path, std::vector<TranscriptCase>* cases,
                    std::string* error);
