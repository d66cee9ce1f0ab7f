#include "toolkit/controls/Application.h"

#include "toolkit/base/DialogResult.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/base/Event.h"
#include "toolkit/controls/Form.h"
#include "toolkit/platform/Process.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTranslator>

#include <exception>

namespace toolkit {
namespace {

DialogResponder* installedResponder = nullptr;
bool exitRequested = false;

// Fusion, with the menu strip drawn plain.
class Style : public QProxyStyle {
public:
    Style() : QProxyStyle(QStringLiteral("Fusion")) {}

    // Fusion underlines the menu strip and each of its items with a darker line; the strip is one plain
    // area of its colour, and an item shows only its text until it is opened.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        const bool opened = (option->state & State_Selected) && (option->state & State_Sunken);
        if (element == CE_MenuBarEmptyArea) {
            painter->fillRect(option->rect, option->palette.window());
        } else if (element == CE_MenuBarItem && item && !opened) {
            painter->fillRect(option->rect, option->palette.window());
            // The text where Fusion puts it, so that it does not move when the item opens.
            QStyleOptionMenuItem text = *item;
            text.rect = item->rect.adjusted(0, 1, 0, -3);
            QCommonStyle::drawControl(element, &text, painter, widget);
        } else {
            QProxyStyle::drawControl(element, option, painter, widget);
        }
    }
};

QString describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

bool askToContinue(const QString& description) {
    if (installedResponder)
        return installedResponder->continueAfterFailure(description);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Mensurio"),
                    QStringLiteral("An unexpected error occurred:\n%1\n\nContinue to keep working, or quit "
                                   "the program.")
                        .arg(description),
                    QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setFont(SystemFonts::MessageBoxFont());
    QPushButton* keepGoing = box.addButton(QStringLiteral("Continue"), QMessageBox::AcceptRole);
    QPushButton* quit = box.addButton(QStringLiteral("Quit"), QMessageBox::DestructiveRole);
    box.setDefaultButton(keepGoing);
    box.setEscapeButton(keepGoing);
    box.exec();
    return box.clickedButton() != quit;
}

} // namespace

void setDialogResponder(DialogResponder* responder) { installedResponder = responder; }

DialogResponder* dialogResponder() { return installedResponder; }

void runFromEventLoop(const std::function<void()>& call) {
    // Qt is not built to carry exceptions, so a failure stops here, where Qt called into the program.
    try {
        call();
    } catch (...) {
        if (!askToContinue(describe(std::current_exception())))
            Application::Exit();
    }
}

// One style on every desktop, which paints the back colours the window asks for and lets Alt reach the menu.
// Controls that name no font, the menus among them, take the default control font; a control laid out
// before its own font arrives is so laid out in a face the window uses anyway.
void Application::EnableVisualStyles() {
    QApplication::setStyle(new Style);
    applyDefaultFont();
}

void Application::SetCompatibleTextRenderingDefault(bool) {}

void Application::Run(Form& mainForm) {
    exitRequested = false;
    mainForm.Show();
    if (!exitRequested)
        QApplication::exec();
}

void Application::Exit() {
    exitRequested = true;
    QApplication::exit(0);
}

void loadDesktopTranslations() {
    // qtbase holds every word of the dialogs the program shows.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         platform::qtTranslationsFolder()))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace toolkit
