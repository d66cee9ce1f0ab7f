#include "toolkit/controls/FileDialog.h"

#include "toolkit/base/Fonts.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/DialogResponder.h"
#include "toolkit/controls/FocusRing.h"
#include "toolkit/controls/ScreenFit.h"
#include "toolkit/controls/UnshownFocus.h"
#include "toolkit/platform/Files.h"
#include "toolkit/platform/QtFiles.h"
#include "toolkit/platform/SystemFileDialog.h"
#include "toolkit/platform/Window.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace toolkit {
namespace {

// "Description|*.a;*.b|..." becomes Qt's "Description (*.a *.b)" list; Qt hides the pattern part.
QStringList qtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split('|');
    // A description without a pattern after it is dropped, so an empty filter gives an empty list.
    // "Text|*.txt;*.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        result << parts[i] + " (" + patterns + ")";
    }
    return result;
}

// The extension of the filter's first pattern, such as "txt" for "*.txt".
QString firstExtension(const QString& filter) {
    const QStringList parts = filter.split('|');
    if (parts.size() < 2)
        return {};
    const QString pattern = parts[1].split(';').first().trimmed();
    const QString extension = pattern.mid(2);
    // "*.*" leaves "*" here and is refused, since a wildcard cannot be added to a file name.
    if (!pattern.startsWith("*.") || extension.contains('*') || extension.contains('?'))
        return {};
    return extension;
}

// Where the dialog opens: the folder asked for, unless it is the program's own, where the Start menu's
// shortcut or Explorer start it, or one the user may not make files in; there the first save would fail,
// so the user's documents serve instead.
QString startFolder(const QString& initialDirectory) {
    const QString asked =
        initialDirectory.isEmpty() ? QDir::currentPath() : QFileInfo(initialDirectory).absoluteFilePath();
    const QString canonical = QFileInfo(asked).canonicalFilePath();
    const bool programs = !canonical.isEmpty() &&
                          canonical == QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    if (!programs && platform::mayCreateFilesIn(asked))
        return asked;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Qt's file dialog writes its history, when it goes, into settings that every Qt program of the user
// shares, and cannot be told not to. The program keeps no state, so what the dialog wrote is taken back:
// the values as they were, or nothing at all where nothing was there.
class SharedSettingsKept {
public:
    SharedSettingsKept() : before_(platform::sharedQtSettings()) {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        openFileDialogGroup(settings);
        for (const QString& key : settings.allKeys())
            values_.insert(key, settings.value(key));
    }
    SharedSettingsKept(const SharedSettingsKept&) = delete;
    SharedSettingsKept& operator=(const SharedSettingsKept&) = delete;
    ~SharedSettingsKept() {
        {
            QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
            openFileDialogGroup(settings);
            settings.remove(QString());
            for (auto it = values_.cbegin(); it != values_.cend(); ++it)
                settings.setValue(it.key(), it.value());
        }
        platform::removeSharedQtSettingsMadeSince(before_);
    }

private:
    static void openFileDialogGroup(QSettings& settings) {
        settings.setFallbacksEnabled(false);
        settings.beginGroup(QStringLiteral("FileDialog"));
    }

    platform::SharedQtSettings before_;
    QVariantMap values_;
};

QString titleOf(const FileDialogCall& call) {
    if (!call.title.isEmpty())
        return call.title;
    return call.kind == FileDialogKind::Save ? QFileDialog::tr("Save As") : QFileDialog::tr("Open");
}

// The system's dialog, asked as Qt's own is; nothing when the system cannot show it.
std::optional<FileDialogAnswer> showSystemDialog(const FileDialogCall& call) {
    platform::SystemFileDialogCall asked;
    asked.kind = call.kind;
    asked.title = titleOf(call);
    asked.nameFilters = qtNameFilters(call.filter);
    asked.folder = startFolder(call.initialDirectory);
    asked.defaultSuffix = firstExtension(call.filter);
    asked.overwritePrompt = call.overwritePrompt;
    if (!call.fileName.isEmpty())
        asked.fileName = QDir(asked.folder).absoluteFilePath(call.fileName);
    return platform::showSystemFileDialog(asked, dialogOwner());
}

} // namespace

FileDialogCall FileDialog::call() const {
    FileDialogCall call;
    call.kind = kind_;
    call.filter = Filter;
    call.fileName = FileName;
    call.title = Title;
    call.initialDirectory = InitialDirectory;
    call.restoreDirectory = RestoreDirectory;
    return call;
}

FileDialogCall SaveFileDialog::call() const {
    FileDialogCall call = FileDialog::call();
    call.overwritePrompt = OverwritePrompt;
    return call;
}

DialogResult FileDialog::ShowDialog() {
    const FileDialogCall shown = call();
    DialogResponder* responder = dialogResponder();
    const FileDialogAnswer answer = responder ? responder->answerFileDialog(shown) : showReal(shown);
    // A cancelled show leaves FileName as it was; a relative answer is completed from the working
    // directory.
    if (answer.result == DialogResult::OK)
        FileName = QFileInfo(answer.fileName).absoluteFilePath();
    return answer.result == DialogResult::OK ? DialogResult::OK : DialogResult::Cancel;
}

FileDialogAnswer FileDialog::showReal(const FileDialogCall& call) const {
    // Windows' own dialog where the system has one; elsewhere Qt's own dialog behaves the same on every
    // desktop, and the test platform has no other.
    if (platform::systemFileDialogs()) {
        if (const std::optional<FileDialogAnswer> answer = showSystemDialog(call))
            return *answer;
    }
    const SharedSettingsKept kept;
    // Qt gives its sidebar the focus while it builds the dialog, before the name field has it.
    std::optional<UnshownFocusUnheard> building(std::in_place);
    QFileDialog dialog(dialogOwner());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFont(SystemFonts::MessageBoxFont());
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    ringTheFocus(dialog, RingAround::FocusedWidget);
    dialog.setWindowTitle(titleOf(call));
    dialog.setNameFilters(qtNameFilters(call.filter));
    dialog.setDirectory(startFolder(call.initialDirectory));
    if (call.kind == FileDialogKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(firstExtension(call.filter));
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !call.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!call.fileName.isEmpty())
        dialog.selectFile(call.fileName);
    // Qt's completer can still show its list of names when the dialog closes: when a screen reader
    // listens to the keys, Qt hands them on late, and Enter closes the dialog before it closes the list.
    // While a list is open Qt ignores the window becoming active again, and the window is left with no
    // focus at all; the dialog's lists close with it.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [] {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            if (!popup->close())
                popup->hide();
        }
    });
    platform::giveKeysBackAfter(dialog);
    // Qt gives the columns after the name fixed widths that cut a type or a size off in the middle
    // ("Ver…nis", "24 …tes"); they take the width of what they show, and the name the rest.
    if (auto* files = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = files->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    fitDialog(dialog);
    for (QComboBox* list : dialog.findChildren<QComboBox*>())
        keepClosedListUnfocused(*list);
    if (auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar")))
        keepUnfocusedViewOffItsEntry(*places);
    building.reset();
    // Qt's dialog never changes the process's working directory, so RestoreDirectory holds either way.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {DialogResult::Cancel, {}};
    return {DialogResult::OK, dialog.selectedFiles().first()};
}

} // namespace toolkit
