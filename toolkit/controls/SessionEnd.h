#pragma once

#include <functional>

class QWidget;

namespace toolkit {

// The desktop's session asks before it ends (Windows' WM_QUERYENDSESSION, the X11 session manager), while
// it can still be cancelled: the closing handler's questions come then, through askToClose, and a
// cancelled close cancels the session's end. Once the user lets the session end, ending is told, so that
// the close that follows asks nothing more.
void askBeforeSessionEnds(QWidget& window, std::function<bool()> askToClose, std::function<void()> ending);

} // namespace toolkit
