#pragma once

#include "toolkit/controls/Control.h"

#include "toolkit/controls/Picture.h"

class QColor;

namespace toolkit {

enum class BorderStyle { None, Fixed3D };

// A plain area in its back colour, with a background picture scaled to fit, proportions kept, centred.
// A screen reader meets a picture as a graphic under its accessible name; one without a name is
// decoration, which the window keeps from the screen reader.
class PictureBox : public Control {
public:
    PictureBox();

    void setBackColor(const QColor& color);
    void setBackgroundImage(const Picture& picture);
    void setBorderStyle(BorderStyle style);
};

} // namespace toolkit
