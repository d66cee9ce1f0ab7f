#pragma once

#include "window/MyForm.h"

#include <QTest>
#include <QWidget>

// The tests' view of the window: every control, menu item and dialog under the name the window gives it.
class FormProbe {
public:
    // The form must have made all of these objects before the probe is built, since each is
    // dereferenced here; if the form replaced one later, its reference would still name the old
    // object. In this list the name form means the parameter, not the member, so the bindings do
    // not rest on the member being set first.
    explicit FormProbe(MyForm& form)
        : form(form)
        , label_ueberschrift(*form.label_ueberschrift)
        , label_VersionDatum(*form.label_VersionDatum)
        , label_Datum(*form.label_Datum)
        , button_Deutsch(*form.button_Deutsch)
        , button_Englisch(*form.button_Englisch)
        , button_Russisch(*form.button_Russisch)
        , button_Spanisch(*form.button_Spanisch)
        , button_Tuerkisch(*form.button_Tuerkisch)
        , rButtonMann(*form.rButtonMann)
        , rButtonFrau(*form.rButtonFrau)
        , rButtonKind(*form.rButtonKind)
        , label_objektwahl(*form.label_objektwahl)
        , cBoxObjektwahl(*form.cBoxObjektwahl)
        , label_bekEinheit(*form.label_bekEinheit)
        , cBoxBekannteMasseinheit(*form.cBoxBekannteMasseinheit)
        , label_eingabeGroeße(*form.label_eingabeGroeße)
        , cBoxBekannteGroesse(*form.cBoxBekannteGroesse)
        , label_unbekEinheit(*form.label_unbekEinheit)
        , cBoxGesuchteMasseinheit(*form.cBoxGesuchteMasseinheit)
        , cBoxGesuchteGroesse(*form.cBoxGesuchteGroesse)
        , button_uebersetzen(*form.button_uebersetzen)
        , label_gesuchteGroeße(*form.label_gesuchteGroeße)
        , textBox_gesuchteGroeße(*form.textBox_gesuchteGroeße)
        , label_kommentar(*form.label_kommentar)
        , textBox_Kommentar(*form.textBox_Kommentar)
        , buttonNeueBerechnung(*form.buttonNeueBerechnung)
        , button_Speichern(*form.button_Speichern)
        , button_programmEnde(*form.button_programmEnde)
        , pictureBox_Start(*form.pictureBox_Start)
        , pictureBox_Mann(*form.pictureBox_Mann)
        , pictureBox_Frau(*form.pictureBox_Frau)
        , pictureBox_Kind(*form.pictureBox_Kind)
        , pictureBox_unten(*form.pictureBox_unten)
        , pictureBox_oben(*form.pictureBox_oben)
        , pictureBox_Logo(*form.pictureBox_Logo)
        , textBoxDateiInhalt(*form.textBoxDateiInhalt)
        , buttonDateiInhaltSchließen(*form.buttonDateiInhaltSchließen)
        , menuStrip1(*form.menuStrip1)
        , dateiToolStripMenuItem(*form.dateiToolStripMenuItem)
        , dateiÖffnenToolStripMenuItem(*form.dateiÖffnenToolStripMenuItem)
        , neueBerechnungToolStripMenuItem(*form.neueBerechnungToolStripMenuItem)
        , speichernErweiternToolStripMenuItem(*form.speichernErweiternToolStripMenuItem)
        , neueDateiToolStripMenuItem(*form.neueDateiToolStripMenuItem)
        , dateiErweiternToolStripMenuItem(*form.dateiErweiternToolStripMenuItem)
        , informationToolStripMenuItem(*form.informationToolStripMenuItem)
        , programmBeendenToolStripMenuItem1(*form.programmBeendenToolStripMenuItem1)
        , openFileDialog1(*form.openFileDialog1)
        , saveFileDialog1(*form.saveFileDialog1) {}

    // Shows the window, which raises Load once, as the program does.
    void show() {
        form.Show();
        // Activation is asked for as well, because keyboard focus goes only to a widget of the
        // active window.
        form.widget()->activateWindow();
    }

    // Shows the window and waits until it has the focus, as the keys a user presses need; false where it
    // never gets it.
    bool showActive() {
        show();
        return QTest::qWaitForWindowActive(form.widget());
    }

    // Gives the window the focus back and waits until it has it: a desktop does so once a dialog or a
    // drop-down closes, the test platform only when asked. False where it never gets it.
    bool activate() {
        form.widget()->activateWindow();
        return QTest::qWaitForWindowActive(form.widget());
    }

    // Reference members rule out assigning one probe to another; a copy is possible and names the
    // same controls.
    MyForm& form;
    toolkit::Label& label_ueberschrift;
    toolkit::Label& label_VersionDatum;
    toolkit::Label& label_Datum;
    // flagButton() in Wizard.h numbers the five flag buttons from 1 in this order, so German is 1
    // and Turkish is 5.
    toolkit::Button& button_Deutsch;
    toolkit::Button& button_Englisch;
    toolkit::Button& button_Russisch;
    toolkit::Button& button_Spanisch;
    toolkit::Button& button_Tuerkisch;
    // groupButton() gives this one for any group name other than "women" and "children".
    toolkit::RadioButton& rButtonMann;
    toolkit::RadioButton& rButtonFrau;
    toolkit::RadioButton& rButtonKind;
    toolkit::Label& label_objektwahl;
    toolkit::ComboBox& cBoxObjektwahl;
    toolkit::Label& label_bekEinheit;
    toolkit::ComboBox& cBoxBekannteMasseinheit;
    toolkit::Label& label_eingabeGroeße;
    toolkit::ComboBox& cBoxBekannteGroesse;
    toolkit::Label& label_unbekEinheit;
    toolkit::ComboBox& cBoxGesuchteMasseinheit;
    // Lies within the place of cBoxGesuchteMasseinheit: the layout table in tst_appearance.cpp has
    // it at 31, 359 with 71 x 21, the other at 15, 359 with 156 x 22.
    toolkit::ComboBox& cBoxGesuchteGroesse;
    toolkit::Button& button_uebersetzen;
    toolkit::Label& label_gesuchteGroeße;
    // Overlaps button_uebersetzen and lies in front of it when both are visible.
    toolkit::TextBox& textBox_gesuchteGroeße;
    toolkit::Label& label_kommentar;
    toolkit::TextBox& textBox_Kommentar;
    toolkit::Button& buttonNeueBerechnung;
    // chooseSave() clicks this one for any mode other than "new" and "extend".
    toolkit::Button& button_Speichern;
    toolkit::Button& button_programmEnde;
    // Shares its place with the three group pictures and lies in front when all four are visible.
    toolkit::PictureBox& pictureBox_Start;
    toolkit::PictureBox& pictureBox_Mann;
    toolkit::PictureBox& pictureBox_Frau;
    toolkit::PictureBox& pictureBox_Kind;
    toolkit::PictureBox& pictureBox_unten;
    toolkit::PictureBox& pictureBox_oben;
    toolkit::PictureBox& pictureBox_Logo;
    toolkit::TextBox& textBoxDateiInhalt;
    // Lies inside the area of textBoxDateiInhalt, in front of it while the viewer is open.
    toolkit::Button& buttonDateiInhaltSchließen;
    toolkit::MenuStrip& menuStrip1;
    toolkit::ToolStripMenuItem& dateiToolStripMenuItem;
    toolkit::ToolStripMenuItem& dateiÖffnenToolStripMenuItem;
    toolkit::ToolStripMenuItem& neueBerechnungToolStripMenuItem;
    toolkit::ToolStripMenuItem& speichernErweiternToolStripMenuItem;
    toolkit::ToolStripMenuItem& neueDateiToolStripMenuItem;
    toolkit::ToolStripMenuItem& dateiErweiternToolStripMenuItem;
    toolkit::ToolStripMenuItem& informationToolStripMenuItem;
    toolkit::ToolStripMenuItem& programmBeendenToolStripMenuItem1;
    toolkit::OpenFileDialog& openFileDialog1;
    toolkit::SaveFileDialog& saveFileDialog1;
};
