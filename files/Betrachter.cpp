#include "window/MyForm.h"

void MyForm::oeffnenDatei() {}
void MyForm::dateiÖffnenToolStripMenuItem_Click_1(Object*, EventArgs&) {}
void MyForm::informationToolStripMenuItem_Click(Object*, EventArgs&) {}
void MyForm::buttonDateiInhaltSchließen_Click(Object*, EventArgs&) {}
