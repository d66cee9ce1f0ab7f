#pragma once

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

} // namespace toolkit
