#include "window/MyForm.h"

void MyForm::speichernDatei() {}
void MyForm::neueDateiToolStripMenuItem_Click(Object*, EventArgs&) {}
void MyForm::dateiErweiternToolStripMenuItem_Click(Object*, EventArgs&) {}
void MyForm::button_Speichern_Click(Object*, EventArgs&) {}
