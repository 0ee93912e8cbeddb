/*
 * Builds Setup's modal dialogs in code and turns the way the user leaves them into an answer. The
 * startup and file-exists dialogs live on the stack, wait in exec and return true only when
 * accepted. The install dialog records its answer in a member, because both Continue and closing
 * the window end as Accepted. Its Browse button opens a directory chooser on top and writes the
 * result back into the field.
 */
#include "setup/dialogs.h"

#include "setup/target.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The id becomes the object name, so a control can be found by number. With autoDefault off, Enter
// on a focused button that is not the default goes to the dialog, which presses its default button
// instead.
QPushButton* button(QWidget* parent, const char* text, int id) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::number(id));
    b->setAutoDefault(false);
    return b;
}

// A negative id leaves the label without an object name, for fixed text nobody needs to look up.
QLabel* label(QWidget* parent, const QString& text, int id = -1) {
    auto* l = new QLabel(text, parent);
    if (id >= 0) l->setObjectName(QString::number(id));
    l->setWordWrap(true);
    return l;
}

// The stretches at both ends share the spare width, which keeps the buttons centred.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

} // namespace

// Call this once the contents and minimum width are set, since adjustSize measures them and the
// position depends on the size. On a 1920 by 1080 screen at the origin, a 400 by 140 widget goes
// to (760, 470). Without a screen neither size nor position changes.
void CentreOnScreen(QWidget* widget) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    widget->adjustSize();
    QRect area = screen->geometry();
    widget->move(area.center() - widget->rect().center());
}

bool RunStartupDialog(QWidget* parent, const QString& version, const QString& caption) {
    QDialog dialog(parent);
    dialog.setObjectName("STARTUPDIALOG");
    dialog.setWindowTitle(QStringLiteral("Setup"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* v = label(&dialog, version, 130);
    QFont bold = v->font();
    bold.setBold(true);
    v->setFont(bold);
    layout->addWidget(v);
    layout->addWidget(label(&dialog, caption, 131));
    layout->addWidget(label(&dialog, QStringLiteral("Kelvane Setup installs the program into a "
                                                    "directory of your choice and adds it to "
                                                    "your desktop's menu.")));
    QPushButton* cont = button(&dialog, "&Continue", 1);
    QPushButton* exit = button(&dialog, "&Exit", 2);
    cont->setDefault(true);
    layout->addLayout(buttonRow({cont, exit}));
    QObject::connect(cont, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(exit, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.setMinimumWidth(380);
    CentreOnScreen(&dialog);
    // Escape and closing the window reject the dialog too, so they count as Exit.
    return dialog.exec() == QDialog::Accepted;
}

InstallDialog::InstallDialog(QWidget* parent, const QString& proposed) : QDialog(parent) {
    setObjectName("INSTALLDIALOG");
    setWindowTitle(QStringLiteral("Install Directory"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label(this, QStringLiteral("Setup will install the program into the "
                                                 "directory below. Type another directory or "
                                                 "choose one with Browse.")));
    edit_ = new QLineEdit(proposed, this);
    edit_->setObjectName("201");
    edit_->setMaxLength(515);
    QPushButton* browseButton = button(this, "&Browse", 101);
    auto* field = new QHBoxLayout;
    field->addWidget(edit_, 1);
    field->addWidget(browseButton);
    layout->addLayout(field);
    QPushButton* cont = button(this, "&Continue", 1);
    QPushButton* exit = button(this, "&Exit", 2);
    cont->setDefault(true);
    layout->addLayout(buttonRow({cont, exit}));
    connect(browseButton, &QPushButton::clicked, this, &InstallDialog::browse);
    connect(cont, &QPushButton::clicked, this, [this] {
        // Set before done(), so the answer is in place when exec returns.
        answer_ = InstallAnswer::Continue;
        done(QDialog::Accepted);
    });
    connect(exit, &QPushButton::clicked, this, &InstallDialog::reject);
    setMinimumWidth(460);
    CentreOnScreen(this);
}

QString InstallDialog::field() const {
    return edit_->text();
}

// Closing the window goes on with the field as typed.
void InstallDialog::closeEvent(QCloseEvent* event) {
    // QDialog's own handler would call reject(), which records Exit, so it is not called here. The
    // result is Accepted, as for Continue; only answer_ tells the two apart.
    answer_ = InstallAnswer::Closed;
    event->accept();
    done(QDialog::Accepted);
}

// Reached from the Exit button and from the Escape key, which QDialog turns into reject().
void InstallDialog::reject() {
    answer_ = InstallAnswer::Exit;
    QDialog::reject();
}

// Cancelling the chooser gives an empty string and leaves the typed text alone. Otherwise the
// field gets what BrowsedDirectory makes of the choice, not the choice itself.
void InstallDialog::browse() {
    QString chosen = ChooseInstallDirectory(this, edit_->text());
    if (chosen.isEmpty()) return;
    edit_->setText(QString::fromLocal8Bit(BrowsedDirectory(chosen.toLocal8Bit().toStdString())));
}

QString ChooseInstallDirectory(QWidget* parent, const QString& start) {
    QFileDialog chooser(parent, QStringLiteral("Install Directory"));
    chooser.setObjectName("FILEOPEN");
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    // Takes effect only together with the Directory file mode set below.
    chooser.setOption(QFileDialog::ShowDirsOnly);
    chooser.setFileMode(QFileDialog::Directory);
    QString dir = start;
    // The install directory may not exist yet, so climb to the nearest parent that does: with only
    // /opt present, /opt/app/bin becomes /opt/app, then /opt. An empty start skips this and leaves
    // the chooser in its own default directory.
    while (!dir.isEmpty() && !QFileInfo(dir).isDir())
        dir = QFileInfo(dir).path();
    if (!dir.isEmpty()) chooser.setDirectory(dir);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
    return chooser.selectedFiles().first();
}

// Only asks: the dates arrive as finished text, and acting on the answer is left to the caller.
// True means replace.
bool RunAskExistDialog(QWidget* parent, const QString& path, const QString& existingDate,
                       const QString& otherDate) {
    QDialog dialog(parent);
    dialog.setObjectName("ASKEXISTDIALOG");
    dialog.setWindowTitle(QStringLiteral("File Exists"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(&dialog, QStringLiteral("This file already exists:")));
    layout->addWidget(label(&dialog, path, 400));
    auto* dates = new QHBoxLayout;
    dates->addWidget(label(&dialog, QStringLiteral("Existing file:")));
    dates->addWidget(label(&dialog, existingDate, 403), 1);
    dates->addWidget(label(&dialog, QStringLiteral("New file:")));
    dates->addWidget(label(&dialog, otherDate, 404), 1);
    layout->addLayout(dates);
    layout->addWidget(label(&dialog, QStringLiteral("Replace it?")));
    QPushButton* yes = button(&dialog, "&Yes", 6);
    QPushButton* no = button(&dialog, "&No", 7);
    // Enter therefore keeps the existing file, as do Escape and closing the window; replacing it
    // takes a deliberate Yes.
    no->setDefault(true);
    layout->addLayout(buttonRow({yes, no}));
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.setMinimumWidth(420);
    CentreOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}
