#pragma once

#include "toolkit/base/DialogResult.h"

namespace toolkit {

class MessageBox {
public:
    // Modal. OK alone answers OK however the box is closed; with OK and Cancel, Escape and the close
    // button answer Cancel. OK is the default button.
    static DialogResult Show(const QString& text, const QString& caption, MessageBoxButtons buttons,
                             MessageBoxIcon icon);
};

// The toolkit's report of a failure that escaped a handler, answered by the responder where one is
// installed: true when the user keeps working, false when the user quits.
bool askToContinue(const QString& description);

} // namespace toolkit
