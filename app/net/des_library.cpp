#include "app/net/des_library.h"

#include "app/session/session.h"
#include "video/context.h"

#include "platform/paths.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

void* module = nullptr;
DesFunctions functions{};

template <typename F> bool find(F* slot, const char* name) {
    *slot = reinterpret_cast<F>(dlsym(module, name));
    return *slot != nullptr;
}

// The program's private libraries live together. A bare name is looked for
// there too, since the run path that dlopen searches is the caller's, and a
// sanitizer's interceptor makes itself the caller.
std::string besidePlatform(const char* name) {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ProgramDirectory), &info) || !info.dli_fname) return name;
    return JoinPath(DirectoryPart(info.dli_fname), name);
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
    if (!module && !std::strchr(name, '/'))
        module = dlopen(besidePlatform(name).c_str(), RTLD_NOW | RTLD_LOCAL);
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
