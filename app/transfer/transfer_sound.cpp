// The sound at the end of a transfer: WAVFILE handed to the desktop's
// player, as one argument, without waiting for it.
#include "app/transfer/transfer.h"

#include "app/session/session.h"
#include "app/session/start_program.h"
#include "platform/process.h"
#include "platform/window.h"
#include "video/context.h"

#include <string>

void PlayTransferSound(TerminalContext* ctx) {
    std::string path = ctx->session->wavFile;
    if (path.empty()) return;
    // A name starting with "-" would read as an option of the player.
    if (path[0] != '/') path = "./" + path;
    const std::vector<std::string> players[] = {{"pw-play", path}, {"aplay", "-q", path}};
    for (const auto& argv : players) {
        std::vector<std::string> args(argv.begin() + 1, argv.end());
        ProcessRecord record{};
        if (StartProgram(ctx, argv[0].c_str(), args, SW_HIDE, &record, nullptr)) {
            ForgetProcess(int(record.process));
            return;
        }
    }
}
