/*
 * Builds a ChooserRequest for each prompt, file or directory question and hands it to one place,
 * which gives it to the installed hook or else to the Qt dialog. The answer comes back as a string
 * and is copied, cut to size, into the session record or the caller's buffer. On Cancel the file
 * and directory choosers leave the old path alone, while the prompt leaves an empty answer. The
 * prompt and directory functions need a context with a session.
 */
#include "app/session/choosers.h"

#include "app/session/session.h"
#include "app/session/strings.h"
#include "platform/bounded.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "video/context.h"

#include <cstring>

namespace {

// Built on first use, so a hook can be set at any time, even during start-up.
ChooserHook& hook() {
    static ChooserHook h;
    return h;
}

bool ask(ChooserRequest* r, std::string* answer) {
    if (hook()) return hook()(r, answer);
    return RunChooserDialog(r, answer);
}

int filterFor(int kind) {
    switch (kind) {
    case 2:
        return IDS_FILTER_EXE;
    case 3:
    case 7:
        return IDS_FILTER_ALL;
    case 5:
        return IDS_FILTER_WAV;
    case 8:
        return IDS_FILTER_INI;
    case 9:
        return IDS_FILTER_TEXT2;
    default:
        return IDS_FILTER_TEXT;
    }
}

} // namespace

// An empty hook brings the Qt dialogs back.
void SetChooserHook(ChooserHook h) {
    hook() = std::move(h);
}

int PromptLine(TerminalContext* ctx, const char* question, const char* initial) {
    SessionRecord* s = ctx->session;
    CopyBounded(s->promptText, sizeof s->promptText, question ? question : "");
    CopyBounded(s->promptDefault, sizeof s->promptDefault, initial ? initial : "");
    s->promptAnswer[0] = '\0';
    // The mask text is a signal, not a default: the entry starts empty instead of showing the
    // asterisks.
    bool masked = std::strcmp(s->promptDefault, kMaskedPrompt) == 0;
    ChooserRequest r{ChooserRequest::Prompt,
                     s->promptText,
                     masked ? "" : s->promptDefault,
                     "",
                     0,
                     masked,
                     false,
                     false,
                     false};
    std::string answer;
    if (!ask(&r, &answer)) return IDCANCEL;
    if (answer.size() > size_t(kPromptLength)) answer.resize(size_t(kPromptLength));
    CopyBounded(s->promptAnswer, sizeof s->promptAnswer, answer.c_str());
    return IDOK;
}

namespace {
int chooseFile(TerminalContext* ctx, int titleId, int kind, char* path, int size, bool save) {
    if (!path || size <= 0) return 0;
    SessionRecord* s = ctx->session;
    // The values follow the field order of ChooserRequest: kind 6 gets the Append box, which
    // starts checked, and kind 7 demands an existing file.
    ChooserRequest r{ChooserRequest::File,
                     LoadString(titleId),
                     path,
                     LoadString(filterFor(kind)),
                     kind,
                     false,
                     kind == 6,
                     true,
                     kind == 7};
    r.save = save;
    // A bare name would start wherever the program was started, and an empty
    // directory setting leaves a name in "/", which stands for the root of
    // the user's drive: both start in the home directory.
    std::size_t slash = r.initial.rfind('/');
    // The last slash decides: "log.txt" and "/log.txt" both move to the home directory, while
    // "/tmp/log.txt" stays as it is.
    if (save && (slash == std::string::npos || slash == 0))
        r.initial = JoinPath(HomeDirectory(), FileNamePart(r.initial));
    std::string answer;
    // An empty answer counts as Cancel, so path is never blanked.
    if (!ask(&r, &answer) || answer.empty()) return 0;
    // Recorded only after OK; a cancelled chooser keeps the earlier choice.
    if (kind == 6) s->appendChosen = r.append ? 1 : 0;
    CopyBounded(path, size_t(size), answer.c_str());
    return 1;
}
} // namespace

int ChooseFile(TerminalContext* ctx, int titleId, int kind, char* path, int size) {
    return chooseFile(ctx, titleId, kind, path, size, false);
}

int ChooseSaveFile(TerminalContext* ctx, int titleId, int kind, char* path, int size) {
    return chooseFile(ctx, titleId, kind, path, size, true);
}

int ChooseDirectory(TerminalContext* ctx, bool upload) {
    SessionRecord* s = ctx->session;
    // Points into the session record, so the copy at the end changes the setting itself; both
    // directories must hold kPathSize bytes.
    char* dir = upload ? s->uploadDir : s->downloadDir;
    ChooserRequest r{ChooserRequest::Directory,
                     upload ? "Select UpLoad Directory" : "Select DownLoad Directory",
                     dir,
                     "",
                     0,
                     false,
                     false,
                     false,
                     true};
    std::string answer;
    if (!ask(&r, &answer) || answer.empty()) return 0;
    CopyBounded(dir, kPathSize, WithTrailingSeparator(answer).c_str());
    return 1;
}
