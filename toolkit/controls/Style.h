#pragma once

class QStyle;

namespace toolkit {

// The style of every window and dialog: Fusion in the light colours of the platform the window was made
// for, whatever the desktop prefers, drawn smaller with a window fitted to a smaller screen.
QStyle* makeStyle();

} // namespace toolkit
