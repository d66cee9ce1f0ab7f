#include "app/Main.h"

#include "toolkit/Application.h"
#include "window/MyForm.h"

#include <QStringList>

void Main(const QStringList&) {
    toolkit::Application::EnableVisualStyles();
    toolkit::Application::SetCompatibleTextRenderingDefault(false);
    // The window is disposed when this scope ends, also when the loop ends by an exception.
    MyForm form;
    toolkit::Application::Run(form);
}
