// Trace line formats and the trace file.
#include "app/net/telnet.h"
#include "app/net/trace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the text that the trace functions produce, first the formatters on their own and then a
// real trace file. The formatters write into a buffer passed with its size, and the expected lines
// are spelled out byte for byte because ParseReceivedDumpLine reads dump lines back by their
// layout. The trace file is state shared by the whole process: TraceOpen sets it, TraceDump and
// TraceOption append to it without a handle, and TraceClose ends it before the test reads the
// result.
std::string dumpLine(char dir, int offset, const std::string& bytes) {
    char out[128];
    FormatDumpLine(out, sizeof out, dir, offset,
                   reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    return out;
}

TEST(TraceDumpLine, ThreeBytes) {
    // Three bytes fill 3 of 16 columns. The prefix takes 10 characters, the hex columns 16 * 3 =
    // 48, and the text part " *", 16 characters, "*\n" another 20, which makes 78. The 13 missing
    // bytes are padded in both parts, so a short line is as long as a full one.
    std::string expected =
        "> 0x0000   61 62 63" + std::string(13 * 3, ' ') + " *abc" + std::string(13, ' ') + "*\n";
    EXPECT_EQ(dumpLine('>', 0, "abc"), expected);
    EXPECT_EQ(expected.size(), 78u);
}

TEST(TraceDumpLine, FullLineIs78AndShowsDots) {
    std::string bytes = "0123456789\x1b\x7f\x80\xff ~";
    std::string line = dumpLine('<', 0x1230, bytes);
    EXPECT_EQ(line.size(), size_t(kTraceLineLength));
    EXPECT_EQ(line.substr(0, 10), "< 0x1230  ");
    // Column 58 is where the text part starts (10 + 48). The four bytes outside printable ASCII
    // become dots, while space and ~ show as themselves.
    EXPECT_EQ(line.substr(58), " *0123456789.... ~*\n");
    EXPECT_NE(line.find(" 1B 7F 80 FF 20 7E"), std::string::npos);
}

TEST(TraceDumpLine, ReplayParsesReceivedLinesOnly) {
    // The explicit length keeps the NUL inside the string. The bytes have to come back from the
    // hex columns, since the text part shows unprintable ones as dots.
    std::string bytes("A\0\xff\r\n", 5);
    std::string line = dumpLine('<', 0, bytes);
    unsigned char out[16];
    ASSERT_EQ(ParseReceivedDumpLine(line.c_str(), out), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), bytes);
    EXPECT_EQ(ParseReceivedDumpLine(dumpLine('>', 0, "abc").c_str(), out), 0);
    // Option lines for received commands start with '<' too, so the first character alone does not
    // make a dump line.
    EXPECT_EQ(ParseReceivedDumpLine("<RCVD DO NAWS\n", out), 0);
    std::string full(16, 'z');
    EXPECT_EQ(ParseReceivedDumpLine(dumpLine('<', 16, full).c_str(), out), 16);
}

struct OptionLine {
    char dir;
    int verb;
    int option;
    const char* text;
};

TEST(TraceOptionLine, Formats) {
    // Received commands carry the "<RCVD" prefix, sent ones a bare "SENT". An option without a
    // name, such as 40, is printed as its number.
    const OptionLine table[] = {
        {'<', TN_DO, 24, "<RCVD DO TERMINAL TYPE\n"},
        {'>', TN_WILL, 31, "SENT WILL NAWS\n"},
        {'<', TN_WONT, 3, "<RCVD WONT SUPPRESS GO AHEAD\n"},
        {'>', TN_DONT, 39, "SENT DONT ENVIRON\n"},
        {'<', TN_WILL, 255, "<RCVD WILL EXOPL\n"},
        {'<', TN_DO, 40, "<RCVD DO 40\n"},
    };
    for (const OptionLine& c : table) {
        char out[64];
        FormatOptionLine(out, sizeof out, c.dir, c.verb, c.option);
        EXPECT_STREQ(out, c.text);
    }
}

struct SubLine {
    std::string bytes;
    const char* text;
};

TEST(TraceSubOptionLine, Formats) {
    // Entries with a NUL byte need an explicit length, and some literals are split so that the
    // digits after \x00 are not read as part of the escape. NAWS pairs are high byte first: 1 0
    // gives 1 * 256 + 0 = 256, and a byte left without a partner prints as ?0?. The backslash is
    // escaped as well, so an escape in the trace cannot be confused with text the host sent.
    const SubLine table[] = {
        {"", "(Empty suboption?]"},
        {std::string("\x18\x00vt100", 7), "TERMINAL-TYPE  IS vt100\n"},
        {"\x18\x01", "TERMINAL-TYPE SEND\n"},
        {"\x18\x07", "TERMINAL-TYPE - unknown qualifier 7 (0x7).\n"},
        {"\x20", "TERMINAL-SPEED (empty suboption?]\n"},
        {std::string("\x20\x00"
                     "38400,38400",
                     13),
         "TERMINAL-SPEED IS 38400,38400\n"},
        {"\x20\x01\x05", "TERMINAL-SPEED SEND ?5?\n"},
        {"\x20\x09", "TERMINAL-SPEED 9 (unknown)\n"},
        {"\x21", "TOGGLE-FLOW-CONTROL (empty suboption?]\n"},
        {std::string("\x21\x00", 2), "TOGGLE-FLOW-CONTROL OFF\n"},
        {"\x21\x01\x02", "TOGGLE-FLOW-CONTROL ON ?2?\n"},
        {"\x1f", "NAWS (empty suboption?]\n"},
        {std::string("\x1f\x00", 2), "NAWS ?0?\n"},
        {std::string("\x1f\x00\x50\x00\x18", 5), "NAWS 0 80 (80) 0 24 (24)\n"},
        {std::string("\x1f\x01\x00\x00", 4), "NAWS 1 0 (256) ?0?\n"},
        {std::string("\x1f\x00\x50\x00\x18\x07", 6), "NAWS 0 80 (80) 0 24 (24) ?7?\n"},
        {"\x05\x01\x02", "STATUS (unknown) 1 2\n"},
        // A host's text never carries raw bytes into the trace.
        {std::string("\x18\x00vt\n< 0x0000  41\x1b]2;x\x07\\\x00\xff", 26),
         "TERMINAL-TYPE  IS vt\\x0A< 0x0000  41\\x1B]2;x\\x07\\x5C\\x00\\xFF\n"},
        {std::string("\x20\x00"
                     "9600\r\n\x9b",
                     9),
         "TERMINAL-SPEED IS 9600\\x0D\\x0A\\x9B\n"},
        {"\x64\x01", "100 (unknown) 1\n"},
    };
    for (const SubLine& c : table) {
        char out[256];
        FormatSubOptionLine(out, sizeof out, reinterpret_cast<const unsigned char*>(c.bytes.data()),
                            int(c.bytes.size()));
        EXPECT_STREQ(out, c.text) << c.text;
    }
}

TEST(TraceFile, WritesDumpsAndOptionsInOrderAndReplacesOldFile) {
    char path[] = "/tmp/kelvane-trace-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ::write(fd, "old contents\n", 13);
    ::close(fd);
    ::chmod(path, 0644);
    TraceDump('<', reinterpret_cast<const unsigned char*>("lost"), 4); // no file yet
    ASSERT_TRUE(TraceOpen(path));
    std::string block(20, 'q');
    // 20 bytes make two dump lines, 16 at offset 0x0000 and 4 at 0x0010.
    TraceDump('<', reinterpret_cast<const unsigned char*>(block.data()), int(block.size()));
    TraceOption('>', TN_WONT, 6);
    TraceClose();
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    // 2 * 78 = 156 characters of dump come before the option line. The exact size also proves that
    // neither the old contents nor the dump made before TraceOpen is in the file.
    EXPECT_EQ(text.size(), 78u * 2 + std::string("SENT WONT TIMING MARK\n").size());
    EXPECT_EQ(text.substr(0, 10), "< 0x0000  ");
    EXPECT_EQ(text.substr(78, 10), "< 0x0010  ");
    EXPECT_EQ(text.substr(156), "SENT WONT TIMING MARK\n");
    struct stat st;
    ASSERT_EQ(::stat(path, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // typed passwords are in it
    std::remove(path);
}

} // namespace
