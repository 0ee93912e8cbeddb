// Writes the sequence page to standard output (docs/sequences.md).
#include "video/sequences.h"

#include <cstdio>

int main() {
    std::string page = SequencePage();
    return std::fwrite(page.data(), 1, page.size(), stdout) == page.size() ? 0 : 1;
}
