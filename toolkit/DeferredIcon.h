#pragma once

#include <QIcon>

#include <functional>

namespace toolkit {

// An icon that is made the first time it is drawn or asked for pixels, so an icon the window never shows
// (the offscreen platform's window icon, a menu bar's overflow button) costs nothing at start-up.
QIcon deferredIcon(std::function<QIcon()> make);

} // namespace toolkit
