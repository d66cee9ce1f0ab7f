#include "toolkit/platform/SystemFileDialog.h"

#include <QList>
#include <QSharedPointer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>
#include <private/qguiapplication_p.h>

#include <memory>

namespace toolkit::platform {

// Shown by Qt's helper for it without a QFileDialog around it: that one reads and writes settings every Qt
// program of the user shares as it opens and closes, and an end of the program in between, a crash or a
// forced logoff, left them behind.
std::optional<FileDialogAnswer> showSystemFileDialog(const SystemFileDialogCall& call, QWidget* owner) {
    QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog))
        return std::nullopt;
    std::unique_ptr<QPlatformDialogHelper> made(
        theme->createPlatformDialogHelper(QPlatformTheme::FileDialog));
    auto* helper = qobject_cast<QPlatformFileDialogHelper*>(made.get());
    if (!helper)
        return std::nullopt;
    const QSharedPointer<QFileDialogOptions> options = QFileDialogOptions::create();
    options->setWindowTitle(call.title);
    options->setNameFilters(call.nameFilters);
    if (!call.nameFilters.isEmpty())
        options->setInitiallySelectedNameFilter(call.nameFilters.first());
    options->setOption(QFileDialogOptions::HideNameFilterDetails);
    options->setInitialDirectory(QUrl::fromLocalFile(call.folder));
    if (call.kind == FileDialogKind::Save) {
        options->setAcceptMode(QFileDialogOptions::AcceptSave);
        options->setFileMode(QFileDialogOptions::AnyFile);
        options->setDefaultSuffix(call.defaultSuffix);
        options->setOption(QFileDialogOptions::DontConfirmOverwrite, !call.overwritePrompt);
    } else {
        options->setAcceptMode(QFileDialogOptions::AcceptOpen);
        options->setFileMode(QFileDialogOptions::ExistingFile);
    }
    if (!call.fileName.isEmpty())
        options->setInitiallySelectedFiles({QUrl::fromLocalFile(call.fileName)});
    helper->setOptions(options);
    bool accepted = false;
    QObject::connect(helper, &QPlatformDialogHelper::accept, helper, [&accepted] {
        accepted = true;
    });
    QWindow* parent = owner ? owner->window()->windowHandle() : nullptr;
    if (!helper->show(Qt::Dialog, Qt::ApplicationModal, parent))
        return std::nullopt;
    helper->exec();
    const QList<QUrl> chosen = helper->selectedFiles();
    if (!accepted || chosen.isEmpty())
        return FileDialogAnswer {DialogResult::Cancel, {}};
    return FileDialogAnswer {DialogResult::OK, chosen.first().toLocalFile()};
}

} // namespace toolkit::platform
