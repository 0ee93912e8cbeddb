/*
 * Runs the installation as a chain of steps on one Installer, which carries the chosen target
 * directory from step to step. Choosing the target, reading the list, measuring and the main copy
 * must each succeed before the next begins; a single file that fails to copy is reported and
 * passed over. The extra files and the menu group follow, and their failures are reported without
 * stopping the closing message. The menu group is built by sending bracketed command texts through
 * a ProgmanConversation.
 */
#include "setup/install.h"

#include "platform/msgbox.h"
#include "platform/paths.h"
#include "setup/backdrop.h"
#include "setup/copy_window.h"
#include "setup/dialogs.h"
#include "setup/expand.h"
#include "setup/file_list.h"
#include "setup/target.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

QString local(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// Holds references to the caller's paths and info, so it must not outlive them. target is empty
// until chooseTarget has run; copyAll, copyExtras and makeGroup put it directly before file names,
// so they depend on that step.
struct Installer {
    const SetupPaths& paths;
    const SetupInfo& info;
    QWidget* backdrop;
    std::string target;

    void error(const std::string& text) const {
        MessageBox(nullptr, text.c_str(), info.headerText, MB_OK | MB_ICONERROR);
    }

    // Copies one file, reporting a failure; the caller goes on either way.
    void copyFile(const std::string& source, const std::string& destination) const {
        CopyResult r = CopyExpanded(source, destination);
        if (r.status == CopyStatus::OpenSource) error("Error opening file " + source);
        if (r.status == CopyStatus::OpenTarget) error("Error opening file " + destination);
        // The code also covers failures on the reading side: a truncated compressed source is
        // shown as "Error (-3) writing file ... or disk full".
        if (r.status == CopyStatus::Write)
            error("Error (" + std::to_string(r.code) + ") writing file " + destination +
                  " or disk full");
    }

    bool chooseTarget();
    bool readList(std::vector<FileEntry>* entries) const;
    bool measure(const std::vector<FileEntry>& entries, std::uint64_t* total) const;
    bool copyAll(const std::vector<FileEntry>& entries, std::uint64_t total) const;
    bool mayReplace(const std::string& destination, const std::string& other) const;
    void copyExtras() const;
    void makeGroup(bool groupExisted) const;
};

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

QString dateOf(const std::string& path) {
    QFileInfo fi(local(path));
    // A missing file gives an empty text, so the dialog then gets no date for it.
    return fi.exists() ? fi.lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

bool Installer::chooseTarget() {
    InstallDialog dialog(backdrop, local(ProposedDirectory(HomeDirectory(), info.directoryPrompt)));
    dialog.exec();
    // Only Exit gives up. Closed goes on with the directory in the field, but skips the
    // lower-casing that Continue applies below.
    if (dialog.answer() == InstallAnswer::Exit) return false;
    // The cut is made after conversion, so it counts bytes of the local encoding and not
    // characters.
    target = dialog.field().toLocal8Bit().left(515).toStdString();
    if (dialog.answer() == InstallAnswer::Continue) target = LowerCaseNewComponents(target);
    // The directory is passed by pointer, so the call can alter target, and the message below
    // shows it as the call left it.
    if (CreateTargetDirectory(&target)) return true;
    error("Cannt create " + target);
    return false;
}

bool Installer::readList(std::vector<FileEntry>* entries) const {
    std::string list = paths.sourceDir + "setup.in";
    ListResult r = ReadFileList(list.c_str(), entries);
    if (r == ListResult::OpenFailed) error("Error opening file <" + list + ">");
    if (r == ListResult::ReadFailed) error("Error reading file <" + list + ">");
    return r == ListResult::Ok;
}

// Adds up the sizes of the files as stored, compressed or not, and stops at the first one that is
// missing, not regular or unreadable. This happens before anything from the list is copied, so a
// damaged distribution is found while the target still has none of its files.
bool Installer::measure(const std::vector<FileEntry>& entries, std::uint64_t* total) const {
    *total = 0;
    for (const FileEntry& e : entries) {
        std::string source = paths.sourceDir + e.sourceName;
        struct stat st;
        if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            ::access(source.c_str(), R_OK) != 0) {
            error("Cannot read file: " + source);
            return false;
        }
        *total += std::uint64_t(st.st_size);
    }
    return true;
}

bool Installer::copyAll(const std::vector<FileEntry>& entries, std::uint64_t total) const {
    if (!QGuiApplication::primaryScreen()) {
        error("Error starting file-copy window");
        return false;
    }
    CopyWindow window(local(info.headerText), total);
    window.show();
    // The copy loop runs without returning to an event loop, so pending events are handled by
    // hand, here and after each file, to let the window paint.
    QApplication::processEvents();
    std::uint64_t copied = 0;
    for (const FileEntry& e : entries) {
        std::string source = paths.sourceDir + e.sourceName;
        std::string destination = target + e.name;
        // Only names with a directory part need this; target itself was created by chooseTarget.
        if (e.name.find('/') != std::string::npos) MakeDirectories(DirectoryPart(destination));
        copyFile(source, destination);
        struct stat st;
        // Counts the stored size, as measure did, so that the sum arrives at total. A file whose
        // copy failed is counted too.
        if (::stat(source.c_str(), &st) == 0) copied += std::uint64_t(st.st_size);
        window.setCopied(copied);
        QApplication::processEvents();
    }
    return true;
}

bool Installer::mayReplace(const std::string& destination, const std::string& other) const {
    // Nothing to overwrite means no question.
    if (!exists(destination)) return true;
    return RunAskExistDialog(backdrop, local(destination), dateOf(destination), dateOf(other));
}

void Installer::copyExtras() const {
    const char* file = paths.infFile.c_str();
    // An empty directory means there is none; joining it with a name would give a path relative to
    // the current directory.
    if (!paths.windowsDir.empty()) {
        for (const std::string& name : ReadNumberedKeys("Program", "IniFile", 516, file)) {
            // The settings file is read at run time, so its names get the same check as those in
            // the list; "../x" is passed over silently.
            if (!IsPlainRelativePath(name)) continue;
            std::string destination = paths.windowsDir + name;
            if (mayReplace(destination, target + name))
                copyFile(paths.sourceDir + name, destination);
        }
    }
    // Where one section's files go. otherDir only supplies the second date shown in the question;
    // the contents come from sourceDir for both sections. The members are references to strings in
    // paths and target, which outlive the loop.
    struct Place {
        const char* section;
        const std::string& dir;
        const std::string& otherDir;
    };
    for (const Place& place : {Place{"Windows", paths.windowsDir, target},
                               Place{"WindowsSystem", paths.systemDir, paths.sourceDir}}) {
        if (place.dir.empty()) continue;
        for (const std::string& value : ReadNumberedKeys(place.section, "WindowsFile", 516, file)) {
            std::string source, name;
            if (!SplitAtComma(value, &source, &name) || !IsPlainRelativePath(source) ||
                !IsPlainRelativePath(name))
                continue;
            std::string destination = place.dir + name;
            // The name may contain directories, which must exist before the temporary file can be
            // made beside the destination.
            if (!MakeDirectories(DirectoryPart(destination))) {
                error("Error opening file " + destination);
                continue;
            }
            if (mayReplace(destination, place.otherDir + source))
                copyFile(paths.sourceDir + source, destination);
        }
    }
}

// Collects the command texts first and then sends them in order. The group commands come before
// the items because AddItem works on the conversation's current group.
void Installer::makeGroup(bool groupExisted) const {
    const std::string group = info.addGroup;
    ProgmanConversation conv;
    if (!ProgmanConnect(&conv, paths.menus)) {
        error("Cannot make a DDE link to PROGMAN");
        error(std::string("Cannot add ") + info.headerText + " to desktop");
        return;
    }
    std::vector<std::string> texts;
    // DeleteGroup fails for a group that is not there, and a failed text ends the whole sequence,
    // so it is sent only when the group existed.
    if (groupExisted) texts.push_back("[DeleteGroup(" + ProgmanArgument(group) + ")]");
    texts.push_back("[CreateGroup(" + ProgmanArgument(group) + ")]");
    texts.push_back("[ShowGroup(" + ProgmanArgument(group) + ",1)]");
    std::vector<std::string> items;
    int x = 30;
    for (const std::string& value :
         ReadNumberedKeys("Program", "ReplaceItem", 256, paths.infFile.c_str())) {
        std::string name, description;
        if (!SplitAtComma(value, &name, &description)) continue;
        // Items stand in one row, 85 apart: x is 30, 115, 200 and so on. A value that does not
        // split is skipped without leaving a gap.
        items.push_back(FormatAddItem(target + name, description, x, 0, target));
        x += 85;
    }
    // Program Manager took at most 1,024 characters a transaction, zero
    // included; longer lists go in several.
    for (std::string& text : BatchCommands(items, 1024))
        texts.push_back(std::move(text));
    // The first refused text ends the work; groups and items already made by earlier texts stay.
    for (const std::string& text : texts) {
        if (ProgmanExecute(&conv, text)) continue;
        char code[16];
        std::snprintf(code, sizeof code, "%x", unsigned(conv.lastError));
        error(std::string("Error=") + code + " on transaction " + text);
        error(std::string("Cannot add ") + info.headerText + " to desktop");
        return;
    }
    if (backdrop) backdrop->raise();
}

} // namespace

SetupPaths DefaultSetupPaths(const std::string& sourceDir) {
    SetupPaths p;
    p.sourceDir = WithTrailingSeparator(sourceDir);
    std::string windows = WindowsDirectory();
    // Empty stays empty, because copyExtras takes that to mean no settings directory.
    p.windowsDir = windows.empty() ? std::string() : WithTrailingSeparator(windows);
    p.systemDir = HomeDirectory() + ".local/lib/kelvane/";
    std::string cwd = QFileInfo(QStringLiteral(".")).absoluteFilePath().toLocal8Bit().toStdString();
    p.infFile = JoinPath(cwd, "setup.inf");
    p.bitmapFile = JoinPath(cwd, "setup.bmp");
    p.menus = UserMenuPlaces();
    return p;
}

bool RunInstallation(const SetupPaths& paths, const SetupInfo& info, QWidget* backdrop) {
    Installer in{paths, info, backdrop, std::string()};
    std::vector<FileEntry> entries;
    std::uint64_t total = 0;
    // The order matters: && stops at the first step that returns false, and each step uses what
    // the earlier ones filled in.
    if (!in.chooseTarget() || !in.readList(&entries) || !in.measure(entries, &total) ||
        !in.copyAll(entries, total))
        return false;
    in.copyExtras();
    // Asked before makeGroup, whose CreateGroup would make the answer true.
    bool groupExisted = GroupExists(paths.menus, info.addGroup);
    in.makeGroup(groupExisted);
    std::string header = info.headerText;
    MessageBox(nullptr, (header + " Setup is complete!").c_str(), (header + " Setup").c_str(),
               MB_OK | MB_ICONINFORMATION);
    return true;
}

int RunSetup(const SetupPaths& paths) {
    // The braces zero the structure before it is filled.
    SetupInfo info{};
    ReadSetupInfo(paths.infFile.c_str(), &info);
    Backdrop backdrop(local(info.windowTitle), paths.bitmapFile.c_str());
    backdrop.showFullScreen();
    if (RunStartupDialog(&backdrop, local(info.version), local(info.caption)))
        RunInstallation(paths, info, &backdrop);
    // The result is 0 whether the user left, the installation stopped or it ran to the end.
    return 0;
}
