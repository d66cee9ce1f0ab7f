#include "window/MyForm.h"

void MyForm::rButtonMann_CheckedChanged(Object*, EventArgs&) {}
void MyForm::rButtonFrau_CheckedChanged(Object*, EventArgs&) {}
void MyForm::rButtonKind_CheckedChanged(Object*, EventArgs&) {}
void MyForm::einlesenDatenbank() {}
void MyForm::cBoxObjektwahl_SelectedIndexChanged(Object*, EventArgs&) {}
void MyForm::cBoxBekannteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {}
void MyForm::cBoxBekannteGroesse_SelectedIndexChanged(Object*, EventArgs&) {}
void MyForm::cBoxGesuchteMasseinheit_SelectedIndexChanged(Object*, EventArgs&) {}
void MyForm::button_uebersetzen_Click(Object*, EventArgs&) {}
void MyForm::AntwortFunktion() {}
void MyForm::neueBerechnungToolStripMenuItem_Click(Object*, EventArgs&) { UebersetzungNeu(); }
void MyForm::buttonNeueBerechnung_Click(Object*, EventArgs&) { UebersetzungNeu(); }
void MyForm::UebersetzungNeu() { resetTranslation(); }
void MyForm::programmBeendenToolStripMenuItem1_Click(Object*, EventArgs&) { Close(); }
void MyForm::button_programmEnde_Click(Object*, EventArgs&) { Close(); }
void MyForm::Form1_FormClosing(Object*, toolkit::FormClosingEventArgs&) {}
void MyForm::programmEnde() {}
