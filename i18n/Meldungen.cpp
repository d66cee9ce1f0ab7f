#include "window/MyForm.h"

void MyForm::Meldungen() {}
