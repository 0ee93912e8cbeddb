// The program group, made as a freedesktop menu: the group is a menu file
// (in $XDG_CONFIG_HOME/menus/applications-merged) with a directory entry
// for its name, and each item a desktop entry in $XDG_DATA_HOME/applications,
// all named with the vendor prefix "kelvane-", as xdg-desktop-menu --mode
// user installs them. The setup keeps speaking Program Manager's command
// texts; this conversation carries them out.
#pragma once
#include <string>
#include <vector>

// DDEML's error numbers, which the transaction-failure message shows.
enum : int { DMLERR_NO_CONV_ESTABLISHED = 0x400a, DMLERR_NOTPROCESSED = 0x4009 };

struct MenuPlaces {
    std::string applications; // desktop entries
    std::string directories;  // directory entries
    std::string menus;        // menu files merged into the applications menu
};
// The user's places, from $XDG_DATA_HOME and $XDG_CONFIG_HOME (or their
// defaults under the home directory).
MenuPlaces UserMenuPlaces();

struct ProgmanConversation {
    MenuPlaces places;
    std::string currentGroup; // the group AddItem adds to
    int lastError = 0;
};

// Opens the conversation: the places must exist or be creatable.
bool ProgmanConnect(ProgmanConversation* conv, const MenuPlaces& places);
// Carries out every "[Command(args)]" of text in order: DeleteGroup,
// CreateGroup, ShowGroup and AddItem. Returns false at the first command
// that fails (lastError set), as one execute transaction does.
bool ProgmanExecute(ProgmanConversation* conv, const std::string& text);

// The file that stands for the group file: its menu file.
std::string GroupMenuFile(const MenuPlaces& places, const std::string& group);
bool GroupExists(const MenuPlaces& places, const std::string& group);
// The item entries of a group, by file name, in item order.
std::vector<std::string> GroupItemFiles(const MenuPlaces& places, const std::string& group);

// A command argument as written into a command text: quoted (inner quotes
// doubled) when it holds a comma, a bracket, a parenthesis or a quote.
std::string ProgmanArgument(const std::string& value);

// One AddItem command: "[AddItem(command,name,,,x,y,directory,,)]".
std::string FormatAddItem(const std::string& command, const std::string& name, int x, int y,
                          const std::string& directory);
// Joins commands into texts of at most limit characters with the
// terminating zero; a command that alone exceeds the limit gets a text of
// its own.
std::vector<std::string> BatchCommands(const std::vector<std::string>& commands, size_t limit);
