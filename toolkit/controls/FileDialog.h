#pragma once

#include "toolkit/base/DialogResult.h"

namespace toolkit {

// A file dialog object keeps every property from one show to the next; a show that ends with OK puts the
// full path of the chosen file into FileName.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    QString Filter;
    QString FileName;
    QString Title;
    QString InitialDirectory;
    bool RestoreDirectory = false;

    DialogResult ShowDialog();

protected:
    explicit FileDialog(FileDialogKind kind) : kind_(kind) {}
    virtual FileDialogCall call() const;

private:
    FileDialogAnswer showReal(const FileDialogCall& call) const;
    FileDialogKind kind_;
};

// Lists folders and the files that match the filter, and accepts only a file that exists.
class OpenFileDialog : public FileDialog {
public:
    OpenFileDialog() : FileDialog(FileDialogKind::Open) {}
};

// A name typed without an extension receives the filter's extension.
class SaveFileDialog : public FileDialog {
public:
    SaveFileDialog() : FileDialog(FileDialogKind::Save) {}

    bool OverwritePrompt = true;

protected:
    FileDialogCall call() const override;
};

} // namespace toolkit
