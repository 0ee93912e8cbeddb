// setup.inf: the titles, the proposed directory, the group and the numbered
// lists of extra files and menu items, read with the profile functions.
#pragma once
#include <string>
#include <vector>

struct SetupInfo {
    char windowTitle[127];     // [Main Window] WindowTitle
    char headerText[127];      // [Main Window] HeaderText
    char version[256];         // [Main Window] Version
    char caption[256];         // [Main Window] Caption
    char directoryPrompt[516]; // [Program] DirectoryPrompt
    char addGroup[127];        // [Program] AddGroup
};

void ReadSetupInfo(const char* file, SetupInfo* info);

// Values of the keys prefix + two digits ("IniFile00") for 0, 1, 2 ... up to
// the first number without a value, each cut to size - 1 characters.
std::vector<std::string> ReadNumberedKeys(const char* section, const char* prefix, int size,
                                          const char* file);

// "a,b" into a and b at the first comma; false when there is none.
bool SplitAtComma(const std::string& value, std::string* first, std::string* rest);
