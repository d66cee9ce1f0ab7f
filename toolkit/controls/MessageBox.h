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

} // namespace toolkit
