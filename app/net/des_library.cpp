#include "app/net/des_library.h"

#include "app/session/session.h"
#include "video/context.h"

#include <dlfcn.h>

namespace {

void* module = nullptr;
DesFunctions functions{};

template <typename F> bool find(F* slot, const char* name) {
    *slot = reinterpret_cast<F>(dlsym(module, name));
    return *slot != nullptr;
}

} // namespace

int DesLibraryLoad(TerminalContext* ctx) {
    return DesLibraryLoadFrom(ctx, DES_LIBRARY_NAME);
}

int DesLibraryLoadFrom(TerminalContext* ctx, const char* name) {
    SessionRecord* s = ctx->session;
    s->securityAvailable = 0;
    s->desLibraryPresent = 0;
    DesLibraryUnload();
    if (!name || !*name) return 0;
    module = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!module) return 0;
    // The order the functions were always looked up in.
    bool all =
        find(&functions.block, "DesBlock") && find(&functions.stringToKey, "DesStringToKey") &&
        find(&functions.freeSchedule, "DesFreeSchedule") && find(&functions.stream, "DesStream") &&
        find(&functions.makeSchedule, "DesMakeSchedule");
    if (!all) {
        DesLibraryUnload();
        return 0;
    }
    s->securityAvailable = 1;
    s->desLibraryPresent = 1;
    return 1;
}

void DesLibraryUnload() {
    if (module) dlclose(module);
    module = nullptr;
    functions = DesFunctions{};
}

const DesFunctions* DesLibrary() {
    return module ? &functions : nullptr;
}
