#include "toolkit/controls/DialogResponder.h"

namespace toolkit {
namespace {

DialogResponder* installedResponder = nullptr;

} // namespace

void setDialogResponder(DialogResponder* responder) { installedResponder = responder; }

DialogResponder* dialogResponder() { return installedResponder; }

} // namespace toolkit
