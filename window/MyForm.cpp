#include "window/MyForm.h"

#include "toolkit/base/Drawing.h"
#include "toolkit/base/Fonts.h"
#include "toolkit/controls/ComponentResourceManager.h"

#include <QWidget>

using namespace toolkit;

namespace {

// Turns a MyForm member function into a callable that an event can hold. Args is deduced from the
// member's own signature, so one helper serves the EventArgs handlers and a handler that takes
// another argument type.
template <typename Args>
auto handler(MyForm* form, void (MyForm::*member)(Object*, Args&)) {
    // Both captures are copies, because the parameters are gone by the time an event fires. The
    // form is held as a bare pointer, so the callable must not be invoked after the form is
    // destroyed.
    return [form, member](Object* sender, Args& e) {
        (form->*member)(sender, e);
    };
}

// Fills the header and footer bands and is also the background of the labels lying on them, so
// that the labels merge with the band. Change it here and both stay in step.
const QColor brandColour(0, 155, 187);

QFont verdana(double points, FontStyle style = FontStyle::Regular) {
    return Font("Verdana", points, style, 0);
}

QFont sansSerif(double points, FontStyle style = FontStyle::Regular) {
    return Font("Microsoft Sans Serif", points, style, 0);
}

// Sets the four properties that nearly every control needs. The name goes through fromUtf8 because
// some names hold non-ASCII letters, as in "label_eingabeGroeße". Coordinates are those of the
// unscaled layout, since PerformAutoScale runs only after the last call to this.
void place(Control& control, const char* name, int x, int y, int width, int height, int tabIndex) {
    control.setName(QString::fromUtf8(name));
    control.setLocation(x, y);
    control.setSize(width, height);
    control.setTabIndex(tabIndex);
}

} // namespace

MyForm::MyForm() { InitializeComponent(); }

// The unique_ptr members own the controls, menu items and dialogs, so destroying the form deletes
// them, in reverse order of their declaration in the class.
MyForm::~MyForm() = default;

void MyForm::InitializeComponent() {
    const ComponentResourceManager resources("Mensurio.MyForm");

    label_ueberschrift = std::make_unique<Label>();
    label_VersionDatum = std::make_unique<Label>();
    label_Datum = std::make_unique<Label>();
    button_Deutsch = std::make_unique<Button>();
    button_Englisch = std::make_unique<Button>();
    button_Russisch = std::make_unique<Button>();
    button_Spanisch = std::make_unique<Button>();
    button_Tuerkisch = std::make_unique<Button>();
    rButtonMann = std::make_unique<RadioButton>();
    rButtonFrau = std::make_unique<RadioButton>();
    rButtonKind = std::make_unique<RadioButton>();
    label_objektwahl = std::make_unique<Label>();
    cBoxObjektwahl = std::make_unique<ComboBox>();
    label_bekEinheit = std::make_unique<Label>();
    cBoxBekannteMasseinheit = std::make_unique<ComboBox>();
    label_eingabeGroeße = std::make_unique<Label>();
    cBoxBekannteGroesse = std::make_unique<ComboBox>();
    label_unbekEinheit = std::make_unique<Label>();
    cBoxGesuchteMasseinheit = std::make_unique<ComboBox>();
    cBoxGesuchteGroesse = std::make_unique<ComboBox>();
    button_uebersetzen = std::make_unique<Button>();
    label_gesuchteGroeße = std::make_unique<Label>();
    textBox_gesuchteGroeße = std::make_unique<TextBox>();
    label_kommentar = std::make_unique<Label>();
    textBox_Kommentar = std::make_unique<TextBox>();
    buttonNeueBerechnung = std::make_unique<Button>();
    button_Speichern = std::make_unique<Button>();
    button_programmEnde = std::make_unique<Button>();
    pictureBox_Start = std::make_unique<PictureBox>();
    pictureBox_Mann = std::make_unique<PictureBox>();
    pictureBox_Frau = std::make_unique<PictureBox>();
    pictureBox_Kind = std::make_unique<PictureBox>();
    pictureBox_unten = std::make_unique<PictureBox>();
    pictureBox_oben = std::make_unique<PictureBox>();
    pictureBox_Logo = std::make_unique<PictureBox>();
    textBoxDateiInhalt = std::make_unique<TextBox>(TextBox::Lines::Multi);
    buttonDateiInhaltSchließen = std::make_unique<Button>();
    menuStrip1 = std::make_unique<MenuStrip>();
    dateiToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    dateiÖffnenToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    neueBerechnungToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    speichernErweiternToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    neueDateiToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    dateiErweiternToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    informationToolStripMenuItem = std::make_unique<ToolStripMenuItem>();
    programmBeendenToolStripMenuItem1 = std::make_unique<ToolStripMenuItem>();
    openFileDialog1 = std::make_unique<OpenFileDialog>();
    saveFileDialog1 = std::make_unique<SaveFileDialog>();

    // Added first, so that each control's visibility is set on the widget in its final place. The first
    // added lies in front.
    for (Control* control : std::initializer_list<Control*> {label_VersionDatum.get(),
                                                             label_Datum.get(),
                                                             buttonDateiInhaltSchließen.get(),
                                                             textBoxDateiInhalt.get(),
                                                             button_Speichern.get(),
                                                             pictureBox_Start.get(),
                                                             pictureBox_Mann.get(),
                                                             pictureBox_Frau.get(),
                                                             pictureBox_Kind.get(),
                                                             label_objektwahl.get(),
                                                             rButtonKind.get(),
                                                             cBoxObjektwahl.get(),
                                                             label_eingabeGroeße.get(),
                                                             label_bekEinheit.get(),
                                                             buttonNeueBerechnung.get(),
                                                             cBoxGesuchteMasseinheit.get(),
                                                             cBoxGesuchteGroesse.get(),
                                                             rButtonMann.get(),
                                                             rButtonFrau.get(),
                                                             cBoxBekannteMasseinheit.get(),
                                                             cBoxBekannteGroesse.get(),
                                                             button_Tuerkisch.get(),
                                                             button_Spanisch.get(),
                                                             button_Russisch.get(),
                                                             button_Englisch.get(),
                                                             button_Deutsch.get(),
                                                             button_programmEnde.get(),
                                                             textBox_gesuchteGroeße.get(),
                                                             textBox_Kommentar.get(),
                                                             label_kommentar.get(),
                                                             label_gesuchteGroeße.get(),
                                                             label_unbekEinheit.get(),
                                                             button_uebersetzen.get(),
                                                             pictureBox_oben.get(),
                                                             pictureBox_Logo.get(),
                                                             menuStrip1.get(),
                                                             label_ueberschrift.get(),
                                                             pictureBox_unten.get()})
        Controls.Add(*control);

    // The header band.
    place(*menuStrip1, "menuStrip1", 0, 0, 351, 24, 16);
    menuStrip1->setFont(verdana(8.25));
    menuStrip1->setBackColor(brandColour);
    menuStrip1->setText("menuStrip1");
    menuStrip1->Items.Add(*dateiToolStripMenuItem);

    dateiToolStripMenuItem->setName("dateiToolStripMenuItem");
    dateiToolStripMenuItem->DropDownItems.Add(*dateiÖffnenToolStripMenuItem);
    dateiToolStripMenuItem->DropDownItems.Add(*neueBerechnungToolStripMenuItem);
    dateiToolStripMenuItem->DropDownItems.Add(*speichernErweiternToolStripMenuItem);
    dateiToolStripMenuItem->DropDownItems.Add(*informationToolStripMenuItem);
    dateiToolStripMenuItem->DropDownItems.Add(*programmBeendenToolStripMenuItem1);
    dateiÖffnenToolStripMenuItem->setName("dateiÖffnenToolStripMenuItem");
    dateiÖffnenToolStripMenuItem->Click += handler(this, &MyForm::dateiÖffnenToolStripMenuItem_Click_1);
    neueBerechnungToolStripMenuItem->setName("neueBerechnungToolStripMenuItem");
    neueBerechnungToolStripMenuItem->Click += handler(this, &MyForm::neueBerechnungToolStripMenuItem_Click);
    speichernErweiternToolStripMenuItem->setName("speichernErweiternToolStripMenuItem");
    speichernErweiternToolStripMenuItem->DropDownItems.Add(*neueDateiToolStripMenuItem);
    speichernErweiternToolStripMenuItem->DropDownItems.Add(*dateiErweiternToolStripMenuItem);
    speichernErweiternToolStripMenuItem->setEnabled(false);
    neueDateiToolStripMenuItem->setName("neueDateiToolStripMenuItem");
    neueDateiToolStripMenuItem->Click += handler(this, &MyForm::neueDateiToolStripMenuItem_Click);
    dateiErweiternToolStripMenuItem->setName("dateiErweiternToolStripMenuItem");
    dateiErweiternToolStripMenuItem->Click += handler(this, &MyForm::dateiErweiternToolStripMenuItem_Click);
    informationToolStripMenuItem->setName("informationToolStripMenuItem");
    informationToolStripMenuItem->Click += handler(this, &MyForm::informationToolStripMenuItem_Click);
    programmBeendenToolStripMenuItem1->setName("programmBeendenToolStripMenuItem1");
    programmBeendenToolStripMenuItem1->Click +=
        handler(this, &MyForm::programmBeendenToolStripMenuItem1_Click);

    const struct {
        Button& button;
        const char* name;
        int x;
        int tabIndex;
        void (MyForm::*click)(Object*, EventArgs&);
        // Each language is named in itself, whatever the interface speaks, as language choosers do.
        const char* sprache;
    } flags[] = {
        {*button_Deutsch, "button_Deutsch", 79, 22, &MyForm::button_Deutsch_Click, "Deutsch"},
        {*button_Englisch, "button_Englisch", 113, 23, &MyForm::button_Englisch_Click, "English"},
        {*button_Russisch, "button_Russisch", 147, 24, &MyForm::button_Russisch_Click, "Русский"},
        {*button_Spanisch, "button_Spanisch", 181, 25, &MyForm::button_Spanisch_Click, "Español"},
        {*button_Tuerkisch, "button_Tuerkisch", 215, 26, &MyForm::button_Tuerkisch_Click, "Türkçe"},
    };
    for (const auto& flag : flags) {
        place(flag.button, flag.name, flag.x, 3, 24, 18, flag.tabIndex);
        flag.button.setFlatStyle(FlatStyle::Popup);
        flag.button.setBackColor(Color::Transparent);
        flag.button.setBackgroundImage(
            resources.GetObject(QString::fromUtf8(flag.name) + ".BackgroundImage"));
        flag.button.Click += handler(this, flag.click);
        flag.button.setAccessibleName(QString::fromUtf8(flag.sprache));
    }

    place(*label_ueberschrift, "label_ueberschrift", 9, 36, 245, 32, 0);
    label_ueberschrift->setFont(verdana(20.25, FontStyle::Bold));
    label_ueberschrift->setForeColor(Color::White);
    label_ueberschrift->setBackColor(brandColour);
    label_ueberschrift->setText("Mensurio");
    place(*label_VersionDatum, "label_VersionDatum", 234, 56, 34, 8, 39);
    label_VersionDatum->setFont(verdana(5.25, FontStyle::Bold));
    label_VersionDatum->setForeColor(Color::White);
    label_VersionDatum->setBackColor(brandColour);
    label_VersionDatum->setText("Version");
    place(*label_Datum, "label_Datum", 300, 53, 51, 12, 45);
    label_Datum->setFont(sansSerif(6.75));
    label_Datum->setAlignment(Qt::AlignVCenter | Qt::AlignRight);
    label_Datum->setBackColor(brandColour);
    label_Datum->setText("09.07.2017");
    place(*pictureBox_Logo, "pictureBox_Logo", 247, 1, 104, 64, 48);
    pictureBox_Logo->setBackColor(brandColour);
    pictureBox_Logo->setBackgroundImage(resources.GetObject("pictureBox_Logo.BackgroundImage"));
    place(*pictureBox_unten, "pictureBox_unten", 0, 0, 351, 71, 47);
    pictureBox_unten->setBackColor(brandColour);

    // The work area.
    const struct {
        RadioButton& button;
        const char* name;
        int x;
        int y;
        int tabIndex;
        void (MyForm::*checkedChanged)(Object*, EventArgs&);
    } groups[] = {
        {*rButtonMann, "rButtonMann", 15, 103, 34, &MyForm::rButtonMann_CheckedChanged},
        {*rButtonFrau, "rButtonFrau", 115, 103, 32, &MyForm::rButtonFrau_CheckedChanged},
        {*rButtonKind, "rButtonKind", 215, 102, 33, &MyForm::rButtonKind_CheckedChanged},
    };
    for (const auto& group : groups) {
        place(group.button, group.name, group.x, group.y, 81, 18, group.tabIndex);
        group.button.setFont(verdana(9));
        group.button.setText("Sp.fehler");
        group.button.CheckedChanged += handler(this, group.checkedChanged);
    }

    const struct {
        Label& label;
        const char* labelName;
        int labelY;
        int labelTabIndex;
        Qt::Alignment alignment;
        ComboBox& list;
        const char* listName;
        int listTabIndex;
        void (MyForm::*selectedIndexChanged)(Object*, EventArgs&);
    } lists[] = {
        {*label_objektwahl, "label_objektwahl", 145, 2, Qt::AlignVCenter | Qt::AlignRight, *cBoxObjektwahl,
         "cBoxObjektwahl", 35, &MyForm::cBoxObjektwahl_SelectedIndexChanged},
        {*label_bekEinheit, "label_bekEinheit", 210, 3, Qt::AlignVCenter | Qt::AlignLeft,
         *cBoxBekannteMasseinheit, "cBoxBekannteMasseinheit", 29,
         &MyForm::cBoxBekannteMasseinheit_SelectedIndexChanged},
        {*label_eingabeGroeße, "label_eingabeGroeße", 277, 5, Qt::AlignVCenter | Qt::AlignLeft,
         *cBoxBekannteGroesse, "cBoxBekannteGroesse", 28, &MyForm::cBoxBekannteGroesse_SelectedIndexChanged},
        {*label_unbekEinheit, "label_unbekEinheit", 343, 4, Qt::AlignVCenter | Qt::AlignLeft,
         *cBoxGesuchteMasseinheit, "cBoxGesuchteMasseinheit", 30,
         &MyForm::cBoxGesuchteMasseinheit_SelectedIndexChanged},
    };
    for (const auto& entry : lists) {
        place(entry.label, entry.labelName, 12, entry.labelY, 63, 14, entry.labelTabIndex);
        entry.label.setFont(verdana(9));
        entry.label.setAlignment(entry.alignment);
        entry.label.setText("Sp.fehler");
        entry.label.setBuddy(entry.list);
        place(entry.list, entry.listName, 15, entry.labelY + 16, 156, 22, entry.listTabIndex);
        entry.list.setFont(verdana(9));
        entry.list.setBackColor(Color::White);
        entry.list.setDropDownStyle(ComboBoxStyle::DropDownList);
        entry.list.setEnabled(false);
        entry.list.SelectedIndexChanged += handler(this, entry.selectedIndexChanged);
    }

    // The wanted-size list keeps the default style, is never shown and has no handler.
    place(*cBoxGesuchteGroesse, "cBoxGesuchteGroesse", 31, 359, 71, 21, 0);
    cBoxGesuchteGroesse->setDropDownStyle(ComboBoxStyle::DropDown);
    cBoxGesuchteGroesse->setEnabled(false);
    cBoxGesuchteGroesse->setVisible(false);

    const struct {
        PictureBox& picture;
        const char* name;
        int x;
        int y;
        int width;
        int tabIndex;
    } pictures[] = {
        {*pictureBox_Start, "pictureBox_Start", 232, 162, 112, 21},
        {*pictureBox_Mann, "pictureBox_Mann", 231, 162, 113, 42},
        {*pictureBox_Frau, "pictureBox_Frau", 231, 162, 113, 41},
        {*pictureBox_Kind, "pictureBox_Kind", 233, 161, 113, 40},
    };
    for (const auto& entry : pictures) {
        place(entry.picture, entry.name, entry.x, entry.y, entry.width, 129, entry.tabIndex);
        entry.picture.setBorderStyle(BorderStyle::Fixed3D);
        entry.picture.setBackgroundImage(
            resources.GetObject(QString::fromUtf8(entry.name) + ".BackgroundImage"));
    }

    place(*label_gesuchteGroeße, "label_gesuchteGroeße", 230, 345, 63, 14, 6);
    label_gesuchteGroeße->setFont(verdana(9));
    label_gesuchteGroeße->setAlignment(Qt::AlignCenter);
    label_gesuchteGroeße->setText("Sp.fehler");
    label_gesuchteGroeße->setVisible(false);
    label_gesuchteGroeße->setBuddy(*textBox_gesuchteGroeße);
    place(*textBox_gesuchteGroeße, "textBox_gesuchteGroeße", 234, 361, 112, 22, 10);
    textBox_gesuchteGroeße->setFont(verdana(9));
    textBox_gesuchteGroeße->setBackColor(Color::WhiteSmoke);
    textBox_gesuchteGroeße->setReadOnly(true);
    textBox_gesuchteGroeße->setVisible(false);
    place(*button_uebersetzen, "button_uebersetzen", 253, 345, 66, 54, 11);
    button_uebersetzen->setBackColor(Color::Transparent);
    button_uebersetzen->setBackgroundImage(resources.GetObject("button_uebersetzen.BackgroundImage"));
    button_uebersetzen->setEnabled(false);
    button_uebersetzen->Click += handler(this, &MyForm::button_uebersetzen_Click);

    // The text viewer, over the work area.
    place(*textBoxDateiInhalt, "textBoxDateiInhalt", 0, 71, 351, 359, 0);
    textBoxDateiInhalt->setFont(verdana(6.75));
    textBoxDateiInhalt->setBackColor(Color::WhiteSmoke);
    textBoxDateiInhalt->setReadOnly(true);
    textBoxDateiInhalt->setScrollBars(ScrollBars::Both);
    textBoxDateiInhalt->setWordWrap(false);
    textBoxDateiInhalt->setEnabled(false);
    textBoxDateiInhalt->setVisible(false);
    place(*buttonDateiInhaltSchließen, "buttonDateiInhaltSchließen", 231, 361, 115, 21, 44);
    buttonDateiInhaltSchließen->setFont(sansSerif(9.75));
    buttonDateiInhaltSchließen->setBackColor(Color::ControlLight);
    buttonDateiInhaltSchließen->setText("Fenster schließen");
    buttonDateiInhaltSchließen->setEnabled(false);
    buttonDateiInhaltSchließen->setVisible(false);
    buttonDateiInhaltSchließen->Click += handler(this, &MyForm::buttonDateiInhaltSchließen_Click);

    // The footer band.
    place(*label_kommentar, "label_kommentar", 12, 436, 63, 14, 7);
    label_kommentar->setFont(verdana(9));
    label_kommentar->setBackColor(brandColour);
    label_kommentar->setText("Sp.fehler");
    label_kommentar->setBuddy(*textBox_Kommentar);
    place(*textBox_Kommentar, "textBox_Kommentar", 15, 453, 331, 22, 8);
    textBox_Kommentar->setFont(verdana(9));
    textBox_Kommentar->setBackColor(Color::WhiteSmoke);
    textBox_Kommentar->setEnabled(false);
    place(*buttonNeueBerechnung, "buttonNeueBerechnung", 53, 488, 94, 23, 36);
    buttonNeueBerechnung->setFont(verdana(9, FontStyle::Bold));
    buttonNeueBerechnung->setForeColor(Color::White);
    buttonNeueBerechnung->setBackColor(brandColour);
    buttonNeueBerechnung->Click += handler(this, &MyForm::buttonNeueBerechnung_Click);
    place(*button_Speichern, "button_Speichern", 168, 487, 25, 23, 43);
    button_Speichern->setFont(sansSerif(8.25, FontStyle::Bold));
    button_Speichern->setForeColor(Color::White);
    button_Speichern->setBackColor(QColor(0, 64, 0));
    button_Speichern->setBackgroundImage(resources.GetObject("button_Speichern.BackgroundImage"));
    button_Speichern->setEnabled(false);
    button_Speichern->setVisible(false);
    button_Speichern->Click += handler(this, &MyForm::button_Speichern_Click);
    place(*button_programmEnde, "button_programmEnde", 215, 488, 94, 23, 17);
    button_programmEnde->setFont(verdana(9, FontStyle::Bold));
    button_programmEnde->setForeColor(Color::White);
    button_programmEnde->setBackColor(brandColour);
    button_programmEnde->Click += handler(this, &MyForm::button_programmEnde_Click);
    place(*pictureBox_oben, "pictureBox_oben", 0, 427, 351, 96, 46);
    pictureBox_oben->setBackColor(brandColour);

    openFileDialog1->FileName = "openFileDialog1";

    // The window itself.
    widget()->setObjectName("MyForm");
    widget()->setFont(sansSerif(8.25));
    setClientSize(351, 522);
    setMaximizeBox(false);
    // A screen reader names the window by the title in its header band, since its caption stays empty.
    setAccessibleName(label_ueberschrift->Text());
    setBackColor(Color::LightBlue);
    setIcon(resources.GetObject("$this.Icon"));
    setAutoScaleDimensions(QSize(6, 13));
    PerformAutoScale();
    Load += handler(this, &MyForm::MyForm_Load);
    FormClosing += handler(this, &MyForm::Form1_FormClosing);
}
