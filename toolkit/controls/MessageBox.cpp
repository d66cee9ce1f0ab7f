#include "toolkit/controls/MessageBox.h"

#include "toolkit/base/Fonts.h"
#include "toolkit/base/SpokenText.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/DialogResponder.h"
#include "toolkit/controls/FocusRing.h"
#include "toolkit/controls/ScreenFit.h"
#include "toolkit/platform/Window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace toolkit {
namespace {

QMessageBox::Icon qtIcon(MessageBoxIcon icon) {
    switch (icon) {
    case MessageBoxIcon::Error:
        return QMessageBox::Critical;
    case MessageBoxIcon::Question:
        return QMessageBox::Question;
    case MessageBoxIcon::Warning:
        return QMessageBox::Warning;
    case MessageBoxIcon::Information:
        return QMessageBox::Information;
    case MessageBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Every box the toolkit shows, the failure report among them, with its buttons added; the button the user
// closed it with.
QAbstractButton* showBox(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setFont(SystemFonts::MessageBoxFont());
    // A screen reader names the box by its caption, or by its text where the caption is blank, and
    // reads both in the letters a speech engine says them in.
    const QString name = box.windowTitle().trimmed().isEmpty() ? box.text().trimmed() : box.windowTitle();
    box.setAccessibleName(spokenText(name));
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(spokenText(box.text()));
    // Qt 6.4 makes the default button the focus proxy of the row of buttons, and then a screen reader
    // hears both the row and the button report the focus; the row hands Tab on without it.
    if (auto* row = box.findChild<QDialogButtonBox*>())
        row->setFocusProxy(nullptr);
    platform::keepEmptyCaptionEmpty(box);
    ringTheFocus(box, RingAround::FocusedWidget);
    fitDialog(box);
    platform::giveKeysBackAfter(box);
    box.exec();
    return box.clickedButton();
}

} // namespace

DialogResult MessageBox::Show(const QString& text, const QString& caption, MessageBoxButtons buttons,
                              MessageBoxIcon icon) {
    if (DialogResponder* responder = dialogResponder())
        return responder->answerMessageBox({text, caption, buttons, icon});

    QMessageBox box(qtIcon(icon), caption, text, QMessageBox::NoButton, dialogOwner());
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = nullptr;
    if (buttons == MessageBoxButtons::OKCancel)
        cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? cancel : ok);
    return showBox(box) == ok ? DialogResult::OK : DialogResult::Cancel;
}

bool askToContinue(const QString& description) {
    if (DialogResponder* responder = dialogResponder())
        return responder->continueAfterFailure(description);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Mensurio"),
                    QStringLiteral("An unexpected error occurred:\n%1\n\nContinue to keep working, or quit "
                                   "the program.")
                        .arg(description),
                    QMessageBox::NoButton, dialogOwner());
    QPushButton* keepGoing = box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keepGoing);
    box.setEscapeButton(keepGoing);
    return showBox(box) != quit;
}

} // namespace toolkit
