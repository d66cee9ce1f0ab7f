#include "toolkit/controls/Application.h"

#include "toolkit/base/Fonts.h"
#include "toolkit/controls/Form.h"
#include "toolkit/controls/Style.h"
#include "toolkit/platform/QtFiles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>
#include <QTranslator>

namespace toolkit {
namespace {

bool exitRequested = false;
QWidget* mainWindow = nullptr;

// Alt with a letter reaches a text box or a list as that letter on Linux, which a text box types and a
// closed list takes as a pick; on the platform the window comes from both ignore it. Shortcuts and the
// menu's Alt have seen the key before it gets here.
class AltLetters : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // AltGr arrives as Ctrl+Alt on some systems and types its character.
            const bool alt =
                (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
            if (alt && !key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// One style on every desktop, which paints the back colours the window asks for and lets Alt reach the menu.
// Its own palette gives every colour the window does not name, whatever palette the desktop has: text is
// black, fields white, faces light, as the platform the window was made for draws them. Controls that
// name no font, the menus among them, take the default control font; a control laid out before its own
// font arrives is so laid out in a face the window uses anyway.
void Application::EnableVisualStyles() {
    QStyle* style = makeStyle();
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    applyDefaultFont();
    static AltLetters altLetters;
    qApp->installEventFilter(&altLetters);
}

void Application::SetCompatibleTextRenderingDefault(bool) {}

void Application::Run(Form& mainForm) {
    exitRequested = false;
    mainWindow = mainForm.widget();
    mainForm.Show();
    if (!exitRequested)
        QApplication::exec();
    mainWindow = nullptr;
}

void Application::Exit() {
    exitRequested = true;
    QApplication::exit(0);
}

QWidget* dialogOwner() {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainWindow;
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
