// The Qt side of the prompt and the choosers.
#include "app/session/choosers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

namespace {

QString latin(const std::string& s) {
    return QString::fromLatin1(s.c_str());
}

// "Text Files(*.txt)|*.txt|All Files (*.*)|*.*|": pairs of name and pattern,
// the last character being the separator.
QString qtFilter(const std::string& text) {
    // Reading the last character of an empty string is undefined, so this test must come first.
    if (text.empty()) return QString();
    // The closing separator would leave an empty last piece; skipping empty parts keeps names at
    // even places and patterns at odd ones. The example above gives four parts.
    QStringList parts = latin(text).split(QChar(text.back()), Qt::SkipEmptyParts);
    QStringList out;
    // A name without a pattern is dropped. The example becomes "Text Files(*.txt) (*.txt);;All
    // Files (*.*) (*.*)". Qt wants blanks between patterns, so "*.c;*.h" is turned into "*.c *.h".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    return out.join(";;");
}

bool prompt(ChooserRequest* r, std::string* answer) {
    QDialog d;
    d.setObjectName("GETREPLY");
    d.setWindowTitle(latin(r->title));
    // A long question does not fit a title bar: the dialog says it too.
    auto* question = new QLabel(latin(r->title), &d);
    question->setObjectName("question");
    question->setWordWrap(true);
    auto* edit = new QLineEdit(latin(r->initial), &d);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    edit->setObjectName("784");
    // Also cuts an initial text that is longer than the limit.
    edit->setMaxLength(kPromptLength);
    if (r->masked) edit->setEchoMode(QLineEdit::Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(question);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    // On Cancel the caller's answer keeps what it held.
    if (d.exec() != QDialog::Accepted) return false;
    *answer = edit->text().toLatin1().toStdString();
    return true;
}

bool file(ChooserRequest* r, std::string* answer) {
    QFileDialog d(nullptr, latin(r->title), latin(r->initial), qtFilter(r->filter));
    d.setObjectName("GetFile");
    // The Append box is added to the dialog's own grid, which a native dialog does not offer, so
    // Qt's dialog is forced whenever the box is wanted.
    d.setOption(QFileDialog::DontUseNativeDialog, r->appendBox);
    d.setFileMode(r->mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (r->save) d.setAcceptMode(QFileDialog::AcceptSave);
    // Comes after the mustExist choice on purpose: these two kinds take several files, and this
    // mode replaces the one set above.
    if (r->fileKind == 3 || r->fileKind == 7) d.setFileMode(QFileDialog::ExistingFiles);
    QCheckBox* append = nullptr;
    if (r->appendBox) {
        append = new QCheckBox("&Append", &d);
        append->setChecked(r->append);
        if (auto* grid = qobject_cast<QGridLayout*>(d.layout()))
            grid->addWidget(append, grid->rowCount(), 0, 1, -1);
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
    // The request's flag changes only after an accepted dialog; a cancelled one leaves it alone.
    if (append) r->append = append->isChecked();
    // Several picks become one string with a blank between the paths, in the local 8-bit encoding
    // rather than the Latin-1 used for prompts.
    QStringList files = d.selectedFiles();
    *answer = files.join(' ').toLocal8Bit().toStdString();
    return true;
}

bool directory(ChooserRequest* r, std::string* answer) {
    QString dir = QFileDialog::getExistingDirectory(nullptr, latin(r->title), latin(r->initial));
    // Qt returns an empty string when the user cancels.
    if (dir.isEmpty()) return false;
    *answer = dir.toLocal8Bit().toStdString();
    return true;
}

} // namespace

bool RunChooserDialog(ChooserRequest* r, std::string* answer) {
    // Widgets need a QApplication. With a plain QCoreApplication, or none at all, the request ends
    // like a cancelled dialog.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    switch (r->kind) {
    case ChooserRequest::Prompt:
        return prompt(r, answer);
    case ChooserRequest::File:
        return file(r, answer);
    case ChooserRequest::Directory:
        return directory(r, answer);
    }
    return false;
}
