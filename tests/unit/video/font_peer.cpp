// Another copy of the program as far as the line-drawing font goes: installs
// it, prints the result and the file's path, removes it when told to.
#include "video/font.h"

#include <cstdio>
#include <string>

int main() {
    TerminalContext ctx{};
    int installed = InstallFont(&ctx);
    std::printf("%d %s\n", installed, DecFontFilePath());
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin)) return 1;
    std::printf("%d\n", RemoveFont(&ctx));
    return 0;
}
