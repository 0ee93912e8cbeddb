// The setup's dialogs, built in code; each control's number is its object
// name so tests find them. Buttons: IDOK (1) Continue, IDCANCEL (2) Exit,
// IDYES (6) and IDNO (7).
#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;

// STARTUPDIALOG: the version (130) and caption (131) texts. Returns
// true for Continue.
bool RunStartupDialog(QWidget* parent, const QString& version, const QString& caption);

// INSTALLDIALOG's answers.
enum class InstallAnswer { Continue, Exit, Closed };

class InstallDialog : public QDialog {
    Q_OBJECT
  public:
    InstallDialog(QWidget* parent, const QString& proposed);
    QString field() const;
    InstallAnswer answer() const { return answer_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

  private:
    void browse();
    QLineEdit* edit_;
    InstallAnswer answer_ = InstallAnswer::Exit;
};

// The directory chooser behind Browse, titled "Install Directory" (object
// name "FILEOPEN"). Returns the chosen directory, or empty when cancelled.
QString ChooseInstallDirectory(QWidget* parent, const QString& start);

// ASKEXISTDIALOG: the existing file (400), its date (403) and the date of
// the other file (404). Returns true for Yes; No is the default.
bool RunAskExistDialog(QWidget* parent, const QString& path, const QString& existingDate,
                       const QString& otherDate);

// Centres a top-level widget on the screen.
void CentreOnScreen(QWidget* widget);
