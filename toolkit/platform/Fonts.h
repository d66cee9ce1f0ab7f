#pragma once

class QString;

namespace toolkit::platform {

// Whether the system draws a font family the window names as it is. Windows does, having the fonts of the
// platform the window was designed on; where it lacks one, and on Linux always, the toolkit binds a face
// that stands in for it in the same sizes.
bool drawsFontFamily(const QString& family);

} // namespace toolkit::platform
