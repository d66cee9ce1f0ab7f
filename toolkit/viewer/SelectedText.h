#pragma once

#include "toolkit/viewer/LineIndex.h"

#include <QClipboard>

class QMimeData;

namespace toolkit {

// Puts the text between two places of an index on the clipboard, in the mode given. A small part is
// copied at once; a large one is handed over as bytes and made into text only when a program asks for
// it, so that copying never holds up the window. Gives the clipboard's copy where it shares the index's
// bytes, so that the view can take it back when its text goes; otherwise nullptr.
QMimeData* putSelectionOnClipboard(const LineIndex& index, TextPosition from, TextPosition to,
                                   QClipboard::Mode mode);

} // namespace toolkit
