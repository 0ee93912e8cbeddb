// The modeless "TRANSFER" window: protocol, file, counters, rate, time left,
// the bar and the Messages list, with Abort and OK. The window is a handle
// of its own (hwndTransfer) whose procedure takes the two buttons.
#include "app/transfer/transfer.h"
#include "app/transfer/transfer_internal.h"

#include "app/session/session.h"
#include "app/ui/dialog_run.h"
#include "platform/window.h"
#include "video/context.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <map>

namespace {

// Shows one session's transfer in a non-modal Qt dialog driven through a window handle.
// OpenProgressWindow creates the handle, builds the dialog and files its parts in a map keyed by
// that handle, while the session's hwndTransfer lets later calls find them. Clicks on the buttons
// and closing the frame go to WindowProc as WM_COMMAND, which sets transferAbort or destroys the
// handle. ShowProgressView and AddProgressMessage bring in the figures and texts, and do nothing
// while no window is open.
constexpr const char* kWindowClass = "KelvaneTransfer";
constexpr int kMessagesKept = 1000; // a chatty far end cannot grow the list for ever
enum : int { ID_OK = 662, ID_ABORT = 663 };

// Controls by number, as the other dialogs keep them.
struct Field {
    // Given to MakeLabel when the row is built and to Control when its text is updated, so both
    // loops must work from the same table.
    const char* id;
    const char* label;
    // A pointer to member, so one loop can copy each string of a ProgressView into its own label.
    std::string ProgressView::*text;
};
const Field kFields[] = {
    {"650", "Protocol", &ProgressView::protocol},  {"651", "File", &ProgressView::file},
    {"652", "Block", &ProgressView::block},        {"653", "Bytes", &ProgressView::bytes},
    {"654", "Size", &ProgressView::size},          {"655", "Errors", &ProgressView::errors},
    {"656", "Elapsed", &ProgressView::elapsed},    {"657", "CPS", &ProgressView::cps},
    {"658", "Time left", &ProgressView::timeLeft}, {"659", "Block size", &ProgressView::blockSize},
};

// Grey where nothing has moved, green for the part done.
class TransferBar : public QWidget {
  public:
    explicit TransferBar(QWidget* parent) : QWidget(parent) { setMinimumSize(240, 16); }
    // Percent is held to 0 to 100, so 130 draws a full bar. update() only queues the repaint,
    // which needs the message loop to run.
    void Set(bool grey, int percent) {
        grey_ = grey;
        percent_ = std::clamp(percent, 0, 100);
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(192, 192, 192));
        if (grey_) return;
        // Integer arithmetic that multiplies first: 33 percent of a 240 pixel bar is 7920 / 100 =
        // 79 pixels.
        p.fillRect(QRect(0, 0, width() * percent_ / 100, height()), QColor(0, 128, 0));
    }

  private:
    bool grey_ = true;
    int percent_ = 0;
};

struct ProgressWindow {
    QDialog* dialog;
    TransferBar* bar;
    QListWidget* messages;
};

// Erasing or adding one window leaves pointers to the other map entries valid, so the result of
// windowOf holds until its own window is destroyed.
std::map<HWND, ProgressWindow>& windows() {
    static std::map<HWND, ProgressWindow> all;
    return all;
}

// A null ctx, a missing session, no handle and a handle already gone from the map all end in null,
// which callers take as "no window".
ProgressWindow* windowOf(const TerminalContext* ctx) {
    HWND h = ctx && ctx->session ? ctx->session->hwndTransfer : nullptr;
    auto it = h ? windows().find(h) : windows().end();
    return it == windows().end() ? nullptr : &it->second;
}

LRESULT WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM) {
    auto* ctx = static_cast<TerminalContext*>(GetWindowData(window));
    if (msg == WM_DESTROY) {
        auto it = windows().find(window);
        // deleteLater, not delete: OK gets here from inside the clicked signal of a button this
        // dialog owns.
        if (it != windows().end()) it->second.dialog->deleteLater();
        windows().erase(window);
        // Cleared only while it still names this window, so a handle stored for another window is
        // kept.
        if (ctx && ctx->session->hwndTransfer == window) ctx->session->hwndTransfer = nullptr;
        return 0;
    }
    if (msg != WM_COMMAND || !ctx) return 0;
    switch (int(LOWORD(wParam))) {
    case ID_ABORT:
        // Abort only leaves a request. The window stays open, and TransferProgress passes the
        // abort to the library at its next call.
        ctx->session->transferAbort = 1;
        AddProgressMessage(ctx, "Abort Pending");
        break;
    case ID_OK:
        DestroyWindow(window);
        break;
    }
    return 0;
}

QDialog* buildDialog(HWND window, TerminalContext* ctx, bool upload, ProgressWindow* out) {
    auto* dlg = new QDialog(WindowWidget(ctx->session->hwndMain));
    dlg->setObjectName("TRANSFER");
    dlg->setWindowTitle(upload ? "File Upload in Progress" : "File Download in Progress");
    dlg->setModal(false);
    auto* grid = new QGridLayout(dlg);
    int row = 0;
    for (const Field& f : kFields) {
        grid->addWidget(new QLabel(f.label, dlg), row, 0);
        grid->addWidget(MakeLabel(dlg, f.id, ""), row++, 1);
    }
    auto* bar = new TransferBar(dlg);
    bar->setObjectName("660");
    grid->addWidget(bar, row++, 0, 1, 2);
    grid->addWidget(new QLabel("Messages", dlg), row++, 0, 1, 2);
    auto* list = new QListWidget(dlg);
    list->setObjectName("661");
    grid->addWidget(list, row++, 0, 1, 2);
    QPushButton* abort = MakeButton(dlg, "663", "Abort");
    QPushButton* ok = MakeButton(dlg, "662", "OK");
    grid->addWidget(abort, row, 0);
    grid->addWidget(ok, row, 1);
    auto command = [window](int id) { SendMessage(window, WM_COMMAND, WPARAM(id), 0); };
    QObject::connect(abort, &QPushButton::clicked, dlg, [command] { command(ID_ABORT); });
    QObject::connect(ok, &QPushButton::clicked, dlg, [command] { command(ID_OK); });
    // Closing the frame is OK.
    QObject::connect(dlg, &QDialog::rejected, dlg, [command] { command(ID_OK); });
    PaintFieldsGrey(dlg);
    *out = ProgressWindow{dlg, bar, list};
    return dlg;
}

} // namespace

void OpenProgressWindow(TerminalContext* ctx, bool upload) {
    SessionRecord* s = ctx->session;
    // hwndTransfer has room for one handle, so a window left from an earlier transfer goes first.
    CloseProgressWindow(ctx);
    // Registered once, on the first call. A failure is remembered too, and transfers then run
    // without a window.
    static bool registered = RegisterWindowClass(kWindowClass, WindowProc);
    if (!registered) return;
    HWND window = CreateWindowOf(kWindowClass, "TRANSFER", s->hwndMain, nullptr);
    if (!window) return;
    // WindowProc ignores commands until ctx is attached, so this comes before the dialog can be
    // clicked.
    SetWindowData(window, ctx);
    ProgressWindow w{};
    QDialog* dlg = buildDialog(window, ctx, upload, &w);
    windows()[window] = w;
    s->hwndTransfer = window;
    CentreDialog(s->hwndMain, dlg);
    dlg->show();
}

void CloseProgressWindow(TerminalContext* ctx) {
    // Takes the same path as the OK button, so the map entry, the dialog and hwndTransfer are
    // cleaned up in one place.
    if (HWND h = ctx->session->hwndTransfer) SendMessage(h, WM_COMMAND, ID_OK, 0);
}

void AddProgressMessage(TerminalContext* ctx, const char* text) {
    ProgressWindow* w = windowOf(ctx);
    if (!w || !text) return;
    // takeItem hands the item over to the caller, hence the delete. With 1000 lines present the
    // oldest goes before the new one is added.
    if (w->messages->count() >= kMessagesKept) delete w->messages->takeItem(0);
    w->messages->addItem(FromBytes(text));
    w->messages->scrollToBottom();
}

void ShowProgressView(TerminalContext* ctx, const ProgressView& view) {
    ProgressWindow* w = windowOf(ctx);
    if (!w) return;
    for (const Field& f : kFields)
        Control<QLabel>(w->dialog, f.id)->setText(FromBytes((view.*f.text).c_str()));
    w->bar->Set(view.barGrey, view.barPercent);
}

bool MainWindowMinimised(const TerminalContext* ctx) {
    QWidget* w = WindowWidget(ctx->session->hwndMain);
    // Asks the top-level window, since the handle's widget may be nested and the minimised state
    // belongs to the frame.
    return w && w->window()->isMinimized();
}
