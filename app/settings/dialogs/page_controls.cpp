/*
 * Builds grid cells whose controls write through the pointers they are given. The check boxes hold
 * the raw int pointer in their click handler, so the int must outlive the page; clicks change it
 * at once and nothing here undoes that.
 */
#include "app/settings/dialogs/page_controls.h"

#include "app/ui/dialog_run.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

void AddFlag(QWidget* page, QGridLayout* grid, int row, int col, const char* id, const char* label,
             int* home) {
    QCheckBox* c = MakeCheck(page, id, label, *home != 0);
    grid->addWidget(c, row, col);
    // The page is the connection's context object, so the handler goes away with the page.
    QObject::connect(c, &QCheckBox::clicked, page, [home](bool on) { *home = on ? 1 : 0; });
}

void AddBit(QWidget* page, QGridLayout* grid, int row, int col, const char* id, const char* label,
            int* bits, int bit) {
    QCheckBox* c = MakeCheck(page, id, label, (*bits >> bit) & 1);
    grid->addWidget(c, row, col);
    // Other bits stay as they are: with *bits at 5, clearing bit 2 leaves 1.
    QObject::connect(c, &QCheckBox::clicked, page, [bits, bit](bool on) {
        *bits = on ? (*bits | (1 << bit)) : (*bits & ~(1 << bit));
    });
}

void AddBrowseRow(QWidget* page, QGridLayout* grid, int row, const BrowseSpec& spec,
                  std::function<void(QLineEdit*)> browse) {
    grid->addWidget(MakeLabel(page, nullptr, spec.label), row, 0);
    QLineEdit* edit = MakeEdit(page, spec.editId, FromBytes(spec.home), spec.size);
    grid->addWidget(edit, row, 1);
    QPushButton* b = MakeButton(page, spec.buttonId, "Browse");
    grid->addWidget(b, row, 2);
    // The handler keeps its own copy of browse, which outlives this call.
    QObject::connect(b, &QPushButton::clicked, page, [browse, edit] { browse(edit); });
}
