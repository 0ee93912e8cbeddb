/*
 * Registers the user's font files and the bundled faces, and keeps the ids obtained so that
 * RemoveProgramFonts undoes just those registrations.
 */
#include "app/shell/program_fonts.h"

#include "app/shell/session.h"
#include "platform/fontreg.h"
#include "platform/paths.h"
#include "video/context.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kZelFaces[] = {"zel_ansi", "zel_vga", "zel_oem", "zel_oem_linedraw",
                                     "zel_132"};

std::vector<int>& registrations() {
    static std::vector<int> ids;
    return ids;
}

void add(const std::string& path) {
    int id = RegisterFontFile(path.c_str());
    // A negative id marks a failed registration and is dropped, so removal has nothing to undo for
    // it.
    if (id >= 0) registrations().push_back(id);
}

} // namespace

void RegisterProgramFonts(TerminalContext* ctx) {
    const SessionRecord* s = ctx->session;
    for (const auto& file : s->userFonts)
        if (file[0]) add(file);
    std::string dir = JoinPath(s->programDir, "zelfont1");
    for (const char* face : kZelFaces)
        add(JoinPath(dir, std::string(face) + ".ttf"));
}

void RemoveProgramFonts() {
    for (int id : registrations())
        UnregisterFontFile(id);
    // Emptied so that a second removal does nothing.
    registrations().clear();
}
