#pragma once

#include "toolkit/base/DialogResult.h"

namespace toolkit {

// Answers the modal dialogs in place of the user. The program shows real dialogs; a test installs a
// responder that records each dialog and answers it, so no test waits on a window.
class DialogResponder {
public:
    virtual ~DialogResponder() = default;
    virtual DialogResult answerMessageBox(const MessageBoxCall& call) = 0;
    virtual FileDialogAnswer answerFileDialog(const FileDialogCall& call) = 0;
    // The toolkit's report of a failure that escaped a handler: true continues, false quits.
    virtual bool continueAfterFailure(const QString& description) = 0;
};

// nullptr brings back the real dialogs.
void setDialogResponder(DialogResponder* responder);
DialogResponder* dialogResponder();

} // namespace toolkit
