#include "toolkit/platform/SystemFileDialog.h"

namespace toolkit::platform {

// Linux has Qt's own dialog only (systemFileDialogs).
std::optional<FileDialogAnswer> showSystemFileDialog(const SystemFileDialogCall&, QWidget*) {
    return std::nullopt;
}

} // namespace toolkit::platform
