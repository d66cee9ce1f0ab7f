#pragma once

#include <QString>

namespace toolkit {

enum class DialogResult { None = 0, OK = 1, Cancel = 2 };

enum class MessageBoxButtons { OK = 0, OKCancel = 1 };

enum class MessageBoxIcon { None = 0, Error = 16, Question = 32, Warning = 48, Information = 64 };

struct MessageBoxCall {
    QString text;
    QString caption;
    MessageBoxButtons buttons = MessageBoxButtons::OK;
    MessageBoxIcon icon = MessageBoxIcon::None;
};

enum class FileDialogKind { Open, Save };

// A file dialog's properties at the moment it is shown.
struct FileDialogCall {
    FileDialogKind kind = FileDialogKind::Open;
    QString filter;
    QString fileName;
    QString title;
    QString initialDirectory;
    bool restoreDirectory = false;
    bool overwritePrompt = false;
};

struct FileDialogAnswer {
    DialogResult result = DialogResult::Cancel;
    QString fileName;
};

} // namespace toolkit
