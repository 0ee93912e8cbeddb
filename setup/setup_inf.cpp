/*
 * Fills the setup's fixed text fields and gathers its numbered lists from a profile file. Every
 * lookup passes "" as the default, so a key that is not there reads as empty text.
 */
#include "setup/setup_inf.h"

#include "platform/profile.h"

#include <cstdio>

void ReadSetupInfo(const char* file, SetupInfo* info) {
    ProfileGetString("Main Window", "WindowTitle", "", info->windowTitle, sizeof info->windowTitle,
                     file);
    ProfileGetString("Main Window", "HeaderText", "", info->headerText, sizeof info->headerText,
                     file);
    ProfileGetString("Main Window", "Version", "", info->version, sizeof info->version, file);
    ProfileGetString("Main Window", "Caption", "", info->caption, sizeof info->caption, file);
    ProfileGetString("Program", "DirectoryPrompt", "", info->directoryPrompt,
                     sizeof info->directoryPrompt, file);
    ProfileGetString("Program", "AddGroup", "", info->addGroup, sizeof info->addGroup, file);
}

std::vector<std::string> ReadNumberedKeys(const char* section, const char* prefix, int size,
                                          const char* file) {
    std::vector<std::string> values;
    // At least one byte, so the buffer is usable even when size is zero or negative.
    std::vector<char> buf(size_t(size > 0 ? size : 1));
    // Two digits at least; the count stops long before an int runs out.
    for (int i = 0; i < 100000; ++i) {
        char key[64];
        // Two digits are a minimum: 7 gives "07" and 100 gives "100". The prefix is cut at 40
        // characters, which leaves room for the number in key.
        std::snprintf(key, sizeof key, "%.40s%.2d", prefix, i);
        // The list ends here, so values numbered after a gap are not read.
        if (ProfileGetString(section, key, "", buf.data(), int(buf.size()), file) == 0) break;
        values.emplace_back(buf.data());
    }
    return values;
}

// "a,b,c" gives "a" and "b,c". Without a comma both outputs stay as they were. first must not
// point at value, which is read again after *first is written.
bool SplitAtComma(const std::string& value, std::string* first, std::string* rest) {
    size_t comma = value.find(',');
    if (comma == std::string::npos) return false;
    *first = value.substr(0, comma);
    *rest = value.substr(comma + 1);
    return true;
}
