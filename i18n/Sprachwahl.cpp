#include "window/MyForm.h"

void MyForm::Sprachwahl_DEU() {}
void MyForm::Sprachwahl_ENG() {}
void MyForm::Sprachwahl_RUS() {}
void MyForm::Sprachwahl_SPA() {}
void MyForm::Sprachwahl_TUR() {}
void MyForm::DatumHeute() {}
void MyForm::button_Deutsch_Click(Object*, EventArgs&) {}
void MyForm::button_Englisch_Click(Object*, EventArgs&) {}
void MyForm::button_Russisch_Click(Object*, EventArgs&) {}
void MyForm::button_Spanisch_Click(Object*, EventArgs&) {}
void MyForm::button_Tuerkisch_Click(Object*, EventArgs&) {}
