#pragma once

class QWidget;

namespace toolkit {

class Form;

class Application {
public:
    static void EnableVisualStyles();
    static void SetCompatibleTextRenderingDefault(bool defaultValue);
    // Shows the window and runs the message loop until the window has closed.
    static void Run(Form& mainForm);
    // Ends the message loop; the toolkit's failure report uses it when the user chooses to quit.
    static void Exit();
};

// The window a dialog belongs to, which the desktop keeps it over: the active window, or else the window
// that Run shows, since a Wayland compositor need not have made any window active.
QWidget* dialogOwner();

// Qt's own words in its dialogs (OK, Cancel, "Look in") in the desktop's language, as the platform's own
// dialogs have them; the interface language that the flags choose is the program's, and stays so.
void loadDesktopTranslations();

} // namespace toolkit
