#pragma once

#include <QAccessible>

class QAbstractItemView;
class QComboBox;

namespace toolkit {

// While one lives, a screen reader hears of no focus going to a control whose window is not shown: Qt
// tells it so while it builds a dialog, as when its file dialog marks the place it opens in, and the
// reader would announce a control the user never reaches before the dialog even shows. Everything else
// goes on to the accessibility handler there was before.
class UnshownFocusUnheard {
public:
    UnshownFocusUnheard();
    UnshownFocusUnheard(const UnshownFocusUnheard&) = delete;
    UnshownFocusUnheard& operator=(const UnshownFocusUnheard&) = delete;
    ~UnshownFocusUnheard();

private:
    static void hear(QAccessibleEvent* event);

    // Qt's handler takes no context, so the one there was before is kept where the filter finds it.
    static inline QAccessible::UpdateHandler previous_ = nullptr;
    static inline int living_ = 0;
};

// Qt 6.8 has the entry a closed drop-down list stands on report the focus beside the control that holds
// it, and a screen reader finds more than one focused object; the closed list stands on no entry, and
// the list still shows its choice and opens on it.
void keepClosedListUnfocused(QComboBox& list);

// Qt 6.11 has the entry a list stands on report the focus while the list has none, as the file dialog's
// places beside its name field; the list stands on no entry while it has no focus, and takes the same
// entry back as the focus comes in, unheard by its own model, which would go to the entry's place.
void keepUnfocusedViewOffItsEntry(QAbstractItemView& view);

} // namespace toolkit
