// Closing the main window: the close request, and destruction in its fixed
// order (connection, settings, fonts, files, keyboard and libraries, windows,
// memory), ending with the quit message.
#include "app/keyboard/keystate.h"
#include "app/keyboard/translate.h"
#include "app/modem/tapi.h"
#include "app/net/des_library.h"
#include "app/net/net.h"
#include "app/net/telnet_session.h"
#include "app/net/trace.h"
#include "app/print/print.h"
#include "app/script/script.h"
#include "app/session/session_control.h"
#include "app/session/strings.h"
#include "app/settings/global_settings.h"
#include "app/settings/main_window_settings.h"
#include "app/settings/user_fonts.h"
#include "app/shell/fonts.h"
#include "app/shell/frame.h"
#include "app/shell/mainwnd_internal.h"
#include "app/shell/menu.h"
#include "app/shell/statusbar.h"
#include "app/shell/toolbar.h"
#include "app/standins/standins.h"
#include "platform/dc.h"
#include "platform/msgbox.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "video/font.h"
#include "video/logo.h"
#include "video/render.h"
#include "video/scrollback_view.h"
#include "video/selection.h"
#include "video/session_view.h"
#include "video/zelvideo.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string joinedStrings(int first, int second) {
    return std::string(LoadString(first)) + "\n" + LoadString(second);
}

void destroyWindowsAndScreen(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    SetMenu(hwnd, nullptr);
    DestroyMenu(static_cast<HMENU>(s->hMenu));
    s->hMenu = s->hOptionsMenu = s->hWindowMenu = nullptr;
    if (s->hwndToolbar) DestroyToolbar(ctx);
    if (IsWindow(s->hwndButtonBar)) DestroyWindow(s->hwndButtonBar);
    s->hwndButtonBar = nullptr;
    DestroyStatusBar(ctx);
    DestroyMenu(static_cast<HMENU>(s->hMouseMenu));
    s->hMouseMenu = s->hMousePopup = nullptr;
    DestroyTTYInfo(hwnd, ctx);
    if (ctx->backgroundBrush) DeleteBrush(ctx->backgroundBrush);
    ctx->backgroundBrush = nullptr;
    CloseLogoDIB(&s->logo);
    // Always: besides the scroll-back it frees a held block never resumed.
    CloseEmulatorScreen(ctx->emulator);
}

// A close taken while a blocking network call ran in a handler below it:
// the window ends once the call has returned, without the write-back.
TerminalContext* closedDuringNetworkCall = nullptr;

} // namespace

LRESULT HandleCloseRequest(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    if (!s->forceClose && ctx->connected) {
        if (s->quickFlags & 2) {
            MessageBox(hwnd, LoadString(IDS_LOGOFF_FIRST), kAppCaption, MB_OK | MB_ICONWARNING);
            return 0;
        }
        std::string ask = joinedStrings(IDS_STILL_CONNECTED, IDS_STILL_WANT_EXIT);
        if (MessageBox(hwnd, ask.c_str(), kAppCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 0;
    }
    if (s->networkCallActive) {
        AbortConnect(hwnd, ctx);
        closedDuringNetworkCall = ctx;
    }
    DestroyWindow(hwnd);
    return 0;
}

void FreeWindowMemory(HWND hwnd, TerminalContext* ctx) {
    if (!ctx) return;
    if (SessionRecord* s = ctx->session) {
        // What a start-up that failed half-way leaves; none after destruction.
        DestroyMenu(static_cast<HMENU>(s->hMenu));
        DestroyMenu(static_cast<HMENU>(s->hMouseMenu));
        FreeScriptState(s); // wipes what the script kept, the password too
        TelnetRelease(ctx);
    }
    if (ctx->backgroundBrush) DeleteBrush(ctx->backgroundBrush);
    std::free(ctx->charsMem);
    std::free(ctx->attrsMem);
    std::free(ctx->emulatorMem);
    std::free(ctx->sessionMem);
    SetWindowData(hwnd, nullptr);
    std::free(ctx->contextMem);
}

void HandleDestroy(HWND hwnd, TerminalContext* ctx) {
    SessionRecord* s = ctx->session;
    bool afterNetworkCall = closedDuringNetworkCall == ctx;
    closedDuringNetworkCall = nullptr;
    if (afterNetworkCall && !s->networkCallActive) {
        std::string text = joinedStrings(IDS_NETWORK_CALL_ACTIVE, IDS_EXIT_WHEN_COMPLETED);
        MessageBox(hwnd, text.c_str(), kAppCaption, MB_OK | MB_ICONWARNING);
    }
    if (s->networkCallActive) {
        // The call still runs on the stack below us and uses these blocks:
        // stop it, keep everything, and leave once it has returned.
        AbortConnect(hwnd, ctx);
        std::string text = joinedStrings(IDS_NETWORK_CALL_ACTIVE, IDS_EXIT_WHEN_COMPLETED);
        MessageBox(hwnd, text.c_str(), kAppCaption, MB_OK | MB_ICONWARNING);
        SetWindowData(hwnd, nullptr);
        DestroyMainFrame(hwnd);
        PostQuitMessage(0);
        return;
    }
    if (ctx->connected) CloseConnection(hwnd, ctx);
    NetUnloadLibrary(ctx);
    TapiStop(ctx);
    {
        ProfileBatch batch; // the whole write-back costs one write of the file
        if (!afterNetworkCall) {
            WriteBackGlobalSettings(ctx, 1, kWriteBackFirstPart);
            SmartPrintAtExit(hwnd, ctx);
        }
        StopPrinterLogging(ctx);
        if (!afterNetworkCall) WriteBackGlobalSettings(ctx, kWriteBackFirstPart + 1, kWriteBackAll);
    }
    RemoveUserFonts();
    RemoveZelFonts(ctx);
    RemoveFont(ctx);
    TraceClose();
    if (ctx->captureFile) std::fclose(ctx->captureFile);
    ctx->captureFile = nullptr;
    SetNumLockState(ctx, s->numLockAtStart);
    ForgetKeyboardState(ctx);
    EndDde(ctx);
    ShutdownTapi(ctx);
    destroyWindowsAndScreen(hwnd, ctx);
    DesLibraryUnload();
    FreeWindowMemory(hwnd, ctx);
    DestroyMainFrame(hwnd);
    SetClosingDown();
    PostQuitMessage(0);
}
