// The Global Settings sheet: six pages over the [TERM] settings. Clicks take
// effect at once; each page's apply step (edit fields) runs on OK or Apply.
#include "app/settings/dialogs/global_pages.h"
#include "app/settings/dialogs/settings_dialogs.h"
#include "app/ui/dialog_run.h"

#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The property sheet's Apply button.
constexpr const char* kApplyId = "12321";
} // namespace

QDialog* CreateGlobalSettingsDialog(HWND window, TerminalContext* ctx) {
    auto* dlg = new QDialog;
    dlg->setObjectName("GLOBALSETTINGS");
    dlg->setWindowTitle("Global Settings");
    auto* lay = new QVBoxLayout(dlg);
    auto* tabs = new QTabWidget(dlg);
    tabs->setObjectName("sheet");
    lay->addWidget(tabs);
    // The order here is the tab order, and the apply steps run in it too. The pages have no parent
    // until addTab hands them to the tab widget.
    SheetPage pages[] = {
        MakeGeneralPage(window, ctx),  MakePrintingPage(window, ctx),
        MakeTransferPage(window, ctx), MakeApplicationsPage(window, ctx),
        MakeFirewallPage(window, ctx), MakeGraphicsPage(window, ctx),
    };
    // The button handlers share these vectors by pointer after this function has returned, so they
    // live on the heap until the dialog is destroyed.
    auto* applies = new std::vector<std::function<void()>>;
    auto* marks = new std::vector<bool>;
    QObject::connect(dlg, &QObject::destroyed, [applies, marks] {
        delete applies;
        delete marks;
    });
    for (SheetPage& p : pages) {
        tabs->addTab(p.page, QString::fromLatin1(p.title));
        applies->push_back(p.apply);
        // One mark is added for each tab, so a tab's index is also the index of its mark.
        marks->push_back(p.marksChanged);
    }
    auto* row = new QHBoxLayout;
    QPushButton* ok = MakeButton(dlg, "1", "OK");
    QPushButton* cancel = MakeButton(dlg, "2", "Cancel");
    QPushButton* apply = MakeButton(dlg, kApplyId, "&Apply");
    ok->setDefault(true);
    apply->setEnabled(false);
    row->addStretch();
    for (QPushButton* b : {ok, cancel, apply})
        row->addWidget(b);
    lay->addLayout(row);
    auto applyAll = [applies] {
        for (auto& f : *applies)
            if (f) f();
    };
    // All pages are applied, including those the user did not open.
    QObject::connect(ok, &QPushButton::clicked, dlg, [dlg, applyAll] {
        applyAll();
        dlg->done(1);
    });
    // Cancel skips the apply steps but does not undo clicks that have already taken effect.
    QObject::connect(cancel, &QPushButton::clicked, dlg, [dlg] { dlg->done(0); });
    QObject::connect(apply, &QPushButton::clicked, dlg, [apply, applyAll] {
        applyAll();
        apply->setEnabled(false);
    });
    // Firewall and Graphics mark the sheet changed while they are shown.
    QObject::connect(tabs, &QTabWidget::currentChanged, dlg, [apply, marks](int i) {
        // The index is -1 when there is no current tab. The button is also switched off on moving
        // to an unmarked page. Connecting after the tabs are added keeps the first addTab from
        // reaching this handler.
        apply->setEnabled(i >= 0 && (*marks)[std::size_t(i)]);
    });
    tabs->setCurrentIndex(0);
    return dlg;
}

int GlobalSettingsDialog(HWND window, TerminalContext* ctx) {
    return RunAndDeleteDialog(window, CreateGlobalSettingsDialog(window, ctx));
}
