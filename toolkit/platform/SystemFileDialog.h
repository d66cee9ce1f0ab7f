#pragma once

#include "toolkit/base/DialogResult.h"

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace toolkit::platform {

// What the system's file dialog is asked: the filters in Qt's form, the folder it opens in, the extension
// a name typed without one receives, and the full path of the file it starts on, if any.
struct SystemFileDialogCall {
    FileDialogKind kind = FileDialogKind::Open;
    QString title;
    QStringList nameFilters;
    QString folder;
    QString defaultSuffix;
    bool overwritePrompt = false;
    QString fileName;
};

// The system's own file dialog over the owner's window, where systemFileDialogs (platform/Window.h) says
// there is one; nothing where it cannot be shown.
std::optional<FileDialogAnswer> showSystemFileDialog(const SystemFileDialogCall& call, QWidget* owner);

} // namespace toolkit::platform
