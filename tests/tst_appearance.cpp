#include "support/Wizard.h"
#include "toolkit/base/Drawing.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/StoredPicture.h"
#include "toolkit/controls/ToolStripMenuItem.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace toolkit;

namespace {

// Expected of the strips at the top and bottom, of several button faces and of the ground the logo
// is drawn on, so a change of this value has to go together with the pictures that contain it.
const QColor brand(0, 155, 187);

// The window's own child that lies in front at a point of its client area.
QString frontAt(MyForm& form, QPoint point) {
    // childAt() gives the innermost visible widget, which may be a part inside a control, so the
    // loop climbs until the parent is the window itself. A point on the bare window gives null and
    // ends as "<window>".
    QWidget* hit = form.widget()->childAt(point);
    while (hit && hit->parentWidget() != form.widget())
        hit = hit->parentWidget();
    return hit ? hit->objectName() : QString("<window>");
}

// The point counts in image pixels. It equals a place in the window only while a grab has the
// window's own size, which theZonesAndTheirColours() compares before it looks at a pixel.
QColor pixel(const QImage& shot, QPoint point) { return shot.pixelColor(point); }

// Allows a difference of 6 in each channel and ignores alpha: for the brand colour 0, 155, 187 the
// pixel 6, 149, 193 still passes, and 7, 155, 187 does not.
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 &&
           std::abs(a.blue() - b.blue()) <= 6;
}

// A face whose tables disagree as those of Windows' own fonts do: DejaVu Sans under a name of its own, its
// average-width entry narrower than its glyphs and its line metrics shorter than those it gives Windows,
// as Microsoft Sans Serif's are; the design's measure must not see either.
QByteArray fontWithDisagreeingTables() {
    QFile file(qEnvironmentVariable("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu") +
               "/DejaVuSans.ttf");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray font = file.readAll();
    const auto read16 = [&font](qsizetype at) {
        return int(quint8(font[at])) << 8 | int(quint8(font[at + 1]));
    };
    const auto write16 = [&font](qsizetype at, int value) {
        font[at] = char(value >> 8 & 0xff);
        font[at + 1] = char(value & 0xff);
    };
    const auto read32 = [&read16](qsizetype at) {
        return qsizetype(read16(at)) << 16 | read16(at + 2);
    };
    const auto rename = [&font](qsizetype from, qsizetype to, const QByteArray& old, const QByteArray& name) {
        for (qsizetype at = font.indexOf(old, from); at >= 0 && at < to; at = font.indexOf(old, at + 1))
            font.replace(at, old.size(), name);
    };
    const auto utf16 = [](const char* text) {
        QByteArray wide;
        for (const char* c = text; *c; ++c)
            wide.append('\0').append(*c);
        return wide;
    };
    for (int table = 0; table < read16(4); ++table) {
        const qsizetype record = 12 + 16 * table;
        const QByteArray tag = font.mid(record, 4);
        const qsizetype at = read32(record + 8);
        if (tag == "OS/2") {
            write16(at + 2, 900);            // xAvgCharWidth: 4.8 pixels at 11, where the glyphs average 6
            write16(at + 68, 1888);          // sTypoAscender
            write16(at + 70, 0x10000 - 430); // sTypoDescender
            write16(at + 74, 2059);          // usWinAscent
            write16(at + 76, 430);           // usWinDescent: 11 + 2 whole pixels at 11
        } else if (tag == "hhea") {
            write16(at + 4, 1888);          // ascender: 12.45 pixels of line at 11
            write16(at + 6, 0x10000 - 430); // descender
        } else if (tag == "name") {
            const qsizetype end = at + read32(record + 12);
            for (const auto& [old, name] :
                 {std::pair("DejaVu Sans", "Design Sans"), std::pair("DejaVuSans", "DesignSans")}) {
                rename(at, end, old, name);
                rename(at, end, utf16(old), utf16(name));
            }
        }
    }
    return font;
}

} // namespace

class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    // As the program starts: one style, and the default control font for whatever names no font.
    void initTestCase() { Application::EnableVisualStyles(); }

    // The places are relative to the window at the font measure of 6 x 13 that theWindowItself()
    // checks. Some overlap on purpose, such as the four pictures near 232, 162.
    void everyControlHasItsPlace_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("sizesToText");
        const struct {
            const char* name;
            int x, y, w, h;
            bool sizesToText;
        } places[] = {
            {"menuStrip1", 0, 0, 351, 24, false},
            {"button_Deutsch", 79, 3, 24, 18, false},
            {"button_Englisch", 113, 3, 24, 18, false},
            {"button_Russisch", 147, 3, 24, 18, false},
            {"button_Spanisch", 181, 3, 24, 18, false},
            {"button_Tuerkisch", 215, 3, 24, 18, false},
            {"label_ueberschrift", 9, 36, 245, 32, true},
            {"label_VersionDatum", 234, 56, 34, 8, true},
            {"label_Datum", 300, 53, 51, 12, true},
            {"pictureBox_Logo", 247, 1, 104, 64, false},
            {"pictureBox_unten", 0, 0, 351, 71, false},
            {"rButtonMann", 15, 103, 81, 18, true},
            {"rButtonFrau", 115, 103, 81, 18, true},
            {"rButtonKind", 215, 102, 81, 18, true},
            {"label_objektwahl", 12, 145, 63, 14, true},
            {"cBoxObjektwahl", 15, 161, 156, 22, false},
            {"label_bekEinheit", 12, 210, 63, 14, true},
            {"cBoxBekannteMasseinheit", 15, 226, 156, 22, false},
            {"label_eingabeGroeße", 12, 277, 63, 14, true},
            {"cBoxBekannteGroesse", 15, 293, 156, 22, false},
            {"label_unbekEinheit", 12, 343, 63, 14, true},
            {"cBoxGesuchteMasseinheit", 15, 359, 156, 22, false},
            {"cBoxGesuchteGroesse", 31, 359, 71, 21, false},
            {"pictureBox_Start", 232, 162, 112, 129, false},
            {"pictureBox_Mann", 231, 162, 113, 129, false},
            {"pictureBox_Frau", 231, 162, 113, 129, false},
            {"pictureBox_Kind", 233, 161, 113, 129, false},
            {"label_gesuchteGroeße", 230, 345, 63, 14, true},
            {"textBox_gesuchteGroeße", 234, 361, 112, 22, false},
            {"button_uebersetzen", 253, 345, 66, 54, false},
            {"textBoxDateiInhalt", 0, 71, 351, 359, false},
            {"buttonDateiInhaltSchließen", 231, 361, 115, 21, false},
            {"label_kommentar", 12, 436, 63, 14, true},
            {"textBox_Kommentar", 15, 453, 331, 22, false},
            {"buttonNeueBerechnung", 53, 488, 94, 23, false},
            {"button_Speichern", 168, 487, 25, 23, false},
            {"button_programmEnde", 215, 488, 94, 23, false},
            {"pictureBox_oben", 0, 427, 351, 96, false},
        };
        // Names such as label_eingabeGroeße hold letters outside ASCII, so the bytes are read as
        // UTF-8 to match the object name.
        for (const auto& place : places)
            QTest::newRow(place.name) << QString::fromUtf8(place.name)
                                      << QRect(place.x, place.y, place.w, place.h) << place.sizesToText;
    }

    void everyControlHasItsPlace() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, sizesToText);
        MyForm form;
        FormProbe p(form);
        p.show();
        // Only direct children are searched, since pos() is relative to the parent and the table
        // counts from the window's corner.
        auto* widget = form.widget()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        QVERIFY(widget);
        QCOMPARE(widget->pos(), geometry.topLeft());
        // A control that sizes to its text changes its width and height with font and language, so
        // only its position is held to the table.
        if (!sizesToText)
            QCOMPARE(widget->size(), geometry.size());
    }

    void theWindowItself() {
        MyForm form;
        FormProbe p(form);
        p.show();
        QWidget* window = form.widget();
        // Size, minimum and maximum are all the same, which is what keeps a user from resizing the
        // window.
        QCOMPARE(window->size(), QSize(351, 522));
        QCOMPARE(window->minimumSize(), QSize(351, 522));
        QCOMPARE(window->maximumSize(), QSize(351, 522));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(window->windowTitle(), QString(""));
        QVERIFY(!window->windowIcon().isNull());
        // The icon is made only when asked for; asked, it is the program's icon.
        const QImage icon = window->windowIcon().pixmap(48, 48).toImage();
        QCOMPARE(icon.size(), QSize(48, 48));
        QCOMPARE(icon.pixelColor(1, 20), brand);
        QCOMPARE(window->palette().color(QPalette::Window), Color::LightBlue);
        // aLargerFontScalesEveryPlace() divides by these same numbers: at 6 x 13 the scale is 1
        // and the listed places hold as they stand.
        QCOMPARE(form.measuredFontDimensions(), QSize(6, 13));
        QCOMPARE(QFontInfo(window->font()).family(), QString("DejaVu Sans"));
        QCOMPARE(QFontInfo(p.rButtonMann.widget()->font()).family(), QString("DejaVu Sans"));
        QCOMPARE(p.label_ueberschrift.widget()->font().pointSizeF(), 20.25);
        QVERIFY(p.label_ueberschrift.widget()->font().bold());
        // The available area leaves out what the desktop reserves for itself, such as a task bar.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Centred up to the width of the frame, which the desktop draws only once the window shows.
        QVERIFY(std::abs(window->frameGeometry().center().x() - screen.center().x()) <= 3);
        QVERIFY(std::abs(window->frameGeometry().center().y() - screen.center().y()) <= 3);
    }

    // Doubles the font, scales the form, and compares it with numbers worked out from the unscaled
    // layout. The factors come from the measured font and not from the 2, since measured sizes are
    // whole pixels and need not double exactly. A measure of 12 x 26 would give the factor 2 both
    // ways and put the note box, 331 x 22 at 15, 453, at 30, 906 with 662 x 44.
    void aLargerFontScalesEveryPlace() {
        MyForm form;
        FormProbe p(form);
        QFont larger = form.widget()->font();
        larger.setPointSizeF(larger.pointSizeF() * 2);
        form.widget()->setFont(larger);
        // Taken after the font change and before the scaling, so that it holds the measure the
        // scaling works from.
        const QSize measured = form.measuredFontDimensions();
        form.PerformAutoScale();
        const double x = measured.width() / 6.0;
        const double y = measured.height() / 13.0;
        // Rounds to the nearest pixel instead of cutting off: at a factor of 11/6 a width of 331
        // becomes 606.83 and so 607, not 606.
        QCOMPARE(form.widget()->width(), int(std::lround(351 * x)));
        QCOMPARE(form.widget()->height(), int(std::lround(522 * y)));
        QCOMPARE(p.textBox_Kommentar.widget()->geometry(),
                 QRect(int(std::lround(15 * x)), int(std::lround(453 * y)), int(std::lround(331 * x)),
                       int(std::lround(22 * y))));
    }

    // The design font at the design's density gives factor 1 whatever its tables say, so a system with the
    // real fonts shows the window at its size.
    void theDesignFontKeepsTheWindowAtItsSize() {
        const int id = QFontDatabase::addApplicationFontFromData(fontWithDisagreeingTables());
        QVERIFY(id >= 0);
        MyForm form;
        FormProbe p(form);
        QFont design("Design Sans");
        design.setPointSizeF(8.25);
        form.widget()->setFont(design);
        QCOMPARE(QFontInfo(form.widget()->font()).family(), QString("Design Sans"));
        form.PerformAutoScale();
        QCOMPARE(form.measuredFontDimensions(), QSize(6, 13));
        QCOMPARE(form.widget()->size(), QSize(351, 522));
        QCOMPARE(p.textBox_Kommentar.widget()->geometry(), QRect(15, 453, 331, 22));
        QFontDatabase::removeApplicationFont(id);
    }

    // Each point is chosen where controls overlap by the layout table or where one stands on a
    // strip, so the answer depends on the stacking order and not on the position alone.
    void whatLiesInFront() {
        MyForm form;
        FormProbe p(form);
        p.show();
        QCOMPARE(frontAt(form, {90, 10}), QString("button_Deutsch"));
        QCOMPARE(frontAt(form, {320, 10}), QString("pictureBox_Logo"));
        // By the table this point falls within the version label, the heading and the top strip at
        // once.
        QCOMPARE(frontAt(form, {240, 60}), QString("label_VersionDatum"));
        QCOMPARE(frontAt(form, {340, 60}), QString("label_Datum"));
        QCOMPARE(frontAt(form, {20, 45}), QString("label_ueberschrift"));
        QCOMPARE(frontAt(form, {60, 498}), QString("buttonNeueBerechnung"));
        QCOMPARE(frontAt(form, {100, 520}), QString("pictureBox_oben"));

        // The four group pictures share one place, the question mark in front.
        for (PictureBox* picture : {&p.pictureBox_Mann, &p.pictureBox_Frau, &p.pictureBox_Kind})
            picture->setVisible(true);
        QCOMPARE(frontAt(form, {280, 220}), QString("pictureBox_Start"));

        // The result box and its caption lie in front of the translate button.
        p.button_uebersetzen.setVisible(true);
        // childAt() passes over hidden widgets, so the button and both controls above it must be
        // visible for their order to count.
        p.textBox_gesuchteGroeße.setVisible(true);
        p.label_gesuchteGroeße.setVisible(true);
        QCOMPARE(frontAt(form, {280, 370}), QString("textBox_gesuchteGroeße"));
        QCOMPARE(frontAt(form, {260, 350}), QString("label_gesuchteGroeße"));

        // The open viewer covers the work area, its close button in front of it.
        user::choose(p.informationToolStripMenuItem);
        QCOMPARE(frontAt(form, {50, 170}), QString("textBoxDateiInhalt"));
        QCOMPARE(frontAt(form, {280, 220}), QString("textBoxDateiInhalt"));
        QCOMPARE(frontAt(form, {280, 370}), QString("buttonDateiInhaltSchließen"));
        // The viewer covers the rows 71 to 429, so the buttons from row 487 on and the menu strip
        // above it stay in reach.
        QCOMPARE(frontAt(form, {60, 498}), QString("buttonNeueBerechnung"));
        QCOMPARE(frontAt(form, {30, 8}), QString("menuStrip1"));
    }

    // In every language and at every step of a translation, no control a user can reach with Tab or the
    // mouse lies over another that is shown; a longer text widens its control, and must not push it under
    // its neighbour. The open viewer is left out: it covers the work area by design.
    void noTwoShownInputControlsOverlap_data() { addLanguageRows(); }

    void noTwoShownInputControlsOverlap() {
        QFETCH(int, language);
        Window w;
        // Looks at each pair once, j starting behind i: ten controls make 45 pairs. A failing
        // check returns from this lambda only, so the later steps still run, and the step's name
        // tells the failures apart.
        const auto noOverlap = [&w](const char* step) {
            QList<const QWidget*> inputs;
            for (const QWidget* child : w.form.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Controls that take no focus are passed over, so the pictures the buttons stand
                // on do not count as overlaps.
                if (child->isVisible() && child->focusPolicy() != Qt::NoFocus)
                    inputs << child;
            }
            // Keeps the check from passing on an empty list. The ten are there from the start:
            // five flags, three groups, the new-translation button and the exit button.
            QVERIFY(inputs.size() >= 10);
            for (int i = 0; i < inputs.size(); ++i) {
                for (int j = i + 1; j < inputs.size(); ++j)
                    QVERIFY2(!inputs[i]->geometry().intersects(inputs[j]->geometry()),
                             qPrintable(QString("%1: %2 overlaps %3")
                                            .arg(step, inputs[i]->objectName(), inputs[j]->objectName())));
            }
        };
        noOverlap("at the start");
        user::click(flagButton(w.p, language));
        noOverlap("after the flag");
        for (const char* group : {"women", "children", "men"}) {
            user::click(groupButton(w.p, group));
            noOverlap("a group chosen");
            // No answer is queued for this click, so a dialog would fail the test: with only a
            // group chosen, nothing may be asked.
            user::click(w.p.buttonNeueBerechnung);
        }
        // Spells out the steps of translate() in the same order, to look at the window between
        // them.
        user::click(w.p.rButtonMann);
        user::pick(w.p.cBoxObjektwahl, menShoes.object);
        noOverlap("an object chosen");
        user::pick(w.p.cBoxBekannteMasseinheit, menShoes.knownMeasure);
        user::pick(w.p.cBoxBekannteGroesse, menShoes.knownSize);
        user::pick(w.p.cBoxGesuchteMasseinheit, menShoes.wantedMeasure);
        noOverlap("the translate button shown");
        user::click(w.p.button_uebersetzen);
        noOverlap("the result shown");
        QTemporaryDir folder;
        // The responder hands out answers in the order they were queued, so the file dialog's
        // comes before that of the message that follows it.
        w.responder.answerFile(DialogResult::OK, folder.filePath("records.txt"));
        w.responder.answerMessage(DialogResult::OK);
        user::choose(w.p.neueDateiToolStripMenuItem);
        noOverlap("saved");
        user::click(w.p.buttonNeueBerechnung);
        translate(w.p, menShoes);
        // noOverlap() passes over hidden controls, so without this check the step could succeed
        // without having looked at the quick-save button.
        QVERIFY(w.p.button_Speichern.Visible() && w.p.button_Speichern.Enabled());
        noOverlap("a second result, with the quick-save button");
    }

    void theTabOrderAsAUserMeetsIt() {
        MyForm form;
        FormProbe p(form);
        QVERIFY(p.showActive());
        QCOMPARE(QApplication::focusWidget(), p.button_programmEnde.widget());
        QStringList visited;
        for (int i = 0; i < 10; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, QStringList({"button_Deutsch", "button_Englisch", "button_Russisch",
                                       "button_Spanisch", "button_Tuerkisch", "rButtonFrau", "rButtonKind",
                                       "rButtonMann", "buttonNeueBerechnung", "button_programmEnde"}));
    }

    void theZonesAndTheirColours() {
        Window w;
        // grab() has the window paint itself into an image, so other windows lying over it on the
        // screen do not matter.
        QImage shot = w.form.widget()->grab().toImage();
        QCOMPARE(shot.size(), QSize(351, 522));
        // The top strip covers the rows 0 to 70 and the bottom one the rows from 427 on; the light
        // blue points lie between them, and 300, 470 is inside the note box.
        QVERIFY(near(pixel(shot, {5, 68}), brand));
        QVERIFY(near(pixel(shot, {100, 80}), Color::LightBlue));
        QVERIFY(near(pixel(shot, {200, 410}), Color::LightBlue));
        QVERIFY(near(pixel(shot, {5, 515}), brand));
        QVERIFY(near(pixel(shot, {300, 470}), Color::WhiteSmoke));

        translate(w.p, menShoes);
        shot = w.form.widget()->grab().toImage();
        // The result box covers the columns 234 to 345, so column 330 is near its right end, away
        // from the short result.
        QVERIFY(near(pixel(shot, {330, 372}), Color::White));

        user::choose(w.p.informationToolStripMenuItem);
        shot = w.form.widget()->grab().toImage();
        QVERIFY(near(pixel(shot, {200, 300}), Color::WhiteSmoke));
        QVERIFY(near(pixel(shot, {5, 515}), brand));
    }

    // A button that names a back colour shows exactly that colour on its face, beside its text and inside
    // its frame; a transparent one shows what lies behind it.
    void everyButtonShowsItsOwnBackColour_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QColor>("colour");
        // The button covers the columns 53 to 146. Both points lie 5 pixels in from an edge, clear
        // of the frame and of the text.
        QTest::newRow("new translation, left of its text")
            << "buttonNeueBerechnung" << QPoint(58, 499) << brand;
        QTest::newRow("new translation, right of its text")
            << "buttonNeueBerechnung" << QPoint(141, 492) << brand;
        QTest::newRow("exit, left of its text") << "button_programmEnde" << QPoint(221, 499) << brand;
        QTest::newRow("viewer's close button")
            << "buttonDateiInhaltSchließen" << QPoint(235, 371) << Color::ControlLight;
        // Fitted by its proportions into 24 x 18, this flag of 244 x 242 is about 18 wide and
        // leaves 3 columns free on each side, 79 to 81 on the left. The Turkish one, 368 x 243, is
        // about 16 high and leaves the top row free.
        QTest::newRow("German flag, the strip beside it") << "button_Deutsch" << QPoint(80, 12) << brand;
        QTest::newRow("Turkish flag, the strip above it") << "button_Tuerkisch" << QPoint(227, 3) << brand;
    }

    void everyButtonShowsItsOwnBackColour() {
        QFETCH(QString, button);
        QFETCH(QPoint, point);
        QFETCH(QColor, colour);
        Window w;
        // This button belongs to the viewer, which has to be open before the button can lie in
        // front at its point.
        if (button == "buttonDateiInhaltSchließen")
            user::choose(w.p.informationToolStripMenuItem);
        // Makes sure the pixel belongs to the named button before its colour is judged.
        QCOMPARE(frontAt(w.form, point), button);
        const QImage shot = w.form.widget()->grab().toImage();
        QCOMPARE(pixel(shot, point), colour);
    }

    // The arrow fills the translate button's face as far as its proportions let it: 63 x 54 of 66 x 54,
    // of which the frame covers the outermost two pixels.
    void thePictureFillsItsButton() {
        // The width of 63 follows from the stored size of 102 x 88: at a height of 54 the picture
        // is 102 * 54 / 88 = 62.6 wide.
        Window w;
        w.p.button_uebersetzen.setVisible(true);
        const QImage shot = w.p.button_uebersetzen.widget()->grab().toImage();
        QCOMPARE(shot.size(), QSize(66, 54));
        // Starts null, and uniting a null rectangle with another gives the other. The first white
        // pixel therefore sets it and the later ones grow it to the box around them all; with no
        // white pixel it stays 0 wide and the check fails.
        QRect arrow;
        // Leaves out two pixels on each side, so that a light frame is not taken for part of the
        // arrow.
        for (int y = 2; y < 52; ++y) {
            for (int x = 2; x < 64; ++x) {
                const QColor c = pixel(shot, {x, y});
                // The darkest channel decides: white has 255 in all three and counts, while the
                // brand colour has 0 in red and does not.
                if (std::min({c.red(), c.green(), c.blue()}) >= 235)
                    arrow |= QRect(x, y, 1, 1);
            }
        }
        // The arrow's white outline spans 91.5 of the picture's 102 columns and 74.5 of its 88 rows; its
        // whitest pixels cover 55 x 44 drawn at 63 x 54, and 51 x 42 at 58 x 50.
        QVERIFY2(arrow.width() >= 54 && arrow.height() >= 44,
                 qPrintable(QString("the arrow spans %1 x %2").arg(arrow.width()).arg(arrow.height())));
    }

    // The version and date labels lie in front of the logo; it leaves the part they cover empty, so that
    // neither hides any of its drawing, in any language's date.
    void theLabelsInFrontOfTheLogoHideNoneOfIt_data() {
        QTest::addColumn<int>("language");
        QTest::newRow("German") << 1;
        QTest::newRow("Russian") << 3;
        QTest::newRow("Turkish") << 5;
    }

    void theLabelsInFrontOfTheLogoHideNoneOfIt() {
        QFETCH(int, language);
        Window w;
        user::click(flagButton(w.p, language));
        QWidget* logo = w.p.pictureBox_Logo.widget();
        // Grabs the logo by itself. The labels are its siblings and not its children, so they are
        // not painted into the image and cannot cover what the logo draws.
        const QImage drawn = logo->grab().toImage();
        for (const Label* label : {&w.p.label_VersionDatum, &w.p.label_Datum}) {
            // Moves the label into the logo's coordinates and cuts it to the logo. With the
            // table's sizes the version label, 34 wide at 234, starts at 234 - 247 = -13, and only
            // the columns 0 to 20 remain.
            const QRect covered = label->widget()->geometry().translated(-logo->pos()) & drawn.rect();
            // An empty rectangle would let the loops below run zero times and the test pass
            // without a look at the logo.
            QVERIFY(!covered.isEmpty());
            for (int y = covered.top(); y <= covered.bottom(); ++y) {
                for (int x = covered.left(); x <= covered.right(); ++x)
                    QVERIFY2(near(pixel(drawn, {x, y}), brand),
                             qPrintable(QString("the logo draws at %1, %2").arg(x).arg(y)));
            }
        }
    }

    // The date lies whole inside the window in every language's date form, whichever face stands in for
    // its font: a label at the window's right edge that would reach past it draws its letters closer.
    void theDateFitsInsideTheWindow_data() { addLanguageRows(); }

    void theDateFitsInsideTheWindow() {
        QFETCH(int, language);
        Window w;
        user::click(flagButton(w.p, language));
        QWidget* label = w.p.label_Datum.widget();
        const int text = QFontMetrics(label->font()).horizontalAdvance(w.p.label_Datum.Text());
        QVERIFY2(label->geometry().right() < w.form.widget()->width(),
                 qPrintable(QString("the label reaches to x %1").arg(label->geometry().right())));
        QVERIFY2(text <= label->contentsRect().width(),
                 qPrintable(QString("%1 px of text in %2 px").arg(text).arg(label->contentsRect().width())));
        QCOMPARE(label->y(), 53);
    }

    // The strip is one plain area of the brand colour: no line under it, none under its item.
    void theMenuStripDrawsNoLines() {
        Window w;
        const QImage shot = w.form.widget()->grab().toImage();
        // These are the lowest 8 of the strip's 24 rows, and the columns stop short of the first
        // flag at 79. The comparison is exact, since even a faint line counts.
        for (int y = 16; y < 24; ++y) {
            for (int x = 0; x < 76; ++x)
                QVERIFY2(pixel(shot, {x, y}) == brand, qPrintable(QString("at %1, %2").arg(x).arg(y)));
        }
    }

    // The sizes are those of the stored pictures, not those they are drawn at. JPEG holds no alpha
    // channel, while a PNG may go either way: the arrow has none, the floppy disk has one.
    void thePicturesAreStoredAsDrawn_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("icon") << "$this.Icon" << QByteArray("png") << QSize(48, 48) << true;
        QTest::newRow("German flag") << "button_Deutsch.BackgroundImage" << QByteArray("jpeg")
                                     << QSize(244, 242) << false;
        QTest::newRow("British flag")
            << "button_Englisch.BackgroundImage" << QByteArray("jpeg") << QSize(154, 135) << false;
        QTest::newRow("Russian flag")
            << "button_Russisch.BackgroundImage" << QByteArray("jpeg") << QSize(300, 300) << false;
        QTest::newRow("Spanish flag")
            << "button_Spanisch.BackgroundImage" << QByteArray("jpeg") << QSize(302, 241) << false;
        QTest::newRow("Turkish flag")
            << "button_Tuerkisch.BackgroundImage" << QByteArray("jpeg") << QSize(368, 243) << false;
        QTest::newRow("arrow") << "button_uebersetzen.BackgroundImage" << QByteArray("png") << QSize(102, 88)
                               << false;
        QTest::newRow("floppy disk") << "button_Speichern.BackgroundImage" << QByteArray("png")
                                     << QSize(512, 505) << true;
        QTest::newRow("question mark")
            << "pictureBox_Start.BackgroundImage" << QByteArray("png") << QSize(105, 151) << true;
        QTest::newRow("man") << "pictureBox_Mann.BackgroundImage" << QByteArray("jpeg") << QSize(56, 87)
                             << false;
        QTest::newRow("woman") << "pictureBox_Frau.BackgroundImage" << QByteArray("jpeg") << QSize(66, 91)
                               << false;
        QTest::newRow("children") << "pictureBox_Kind.BackgroundImage" << QByteArray("jpeg") << QSize(67, 89)
                                  << false;
        QTest::newRow("logo") << "pictureBox_Logo.BackgroundImage" << QByteArray("png") << QSize(469, 295)
                              << true;
    }

    void thePicturesAreStoredAsDrawn() {
        QFETCH(QString, key);
        QFETCH(QByteArray, format);
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        // The keys carry no image file ending, so the reader has to tell the format from the
        // contents.
        QImageReader reader(":/Mensurio.MyForm.resources/" + key);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), size);
        const QImage image = reader.read();
        QCOMPARE(image.hasAlphaChannel(), alpha);
        if (key == "$this.Icon") {
            QCOMPARE(image.pixelColor(24, 1), QColor(Qt::white));
            QCOMPARE(image.pixelColor(1, 4), QColor(231, 231, 231));
            QCOMPARE(image.pixelColor(1, 20), brand);
            QCOMPARE(image.pixelColor(24, 46), QColor(Qt::white));
        }
    }

    void theDropDownMenusShowTheStripsFont() {
        Window w;
        const QFont strip = w.p.menuStrip1.widget()->font();
        for (const ToolStripMenuItem* item :
             {&w.p.dateiToolStripMenuItem, &w.p.speichernErweiternToolStripMenuItem}) {
            const QFont menu = item->action()->menu()->font();
            // QFontInfo names the font really in use, whereas QFont would only repeat what was
            // asked for.
            QCOMPARE(QFontInfo(menu).family(), QFontInfo(strip).family());
            QCOMPARE(menu.pointSizeF(), strip.pointSizeF());
            QCOMPARE(menu.bold(), strip.bold());
        }
    }

    void theWindowDrawsItsPicturesFromReadyMadeCopies() {
        // The count covers the whole process and earlier tests may have raised it, so only the
        // difference is judged.
        const int decodedBefore = storedPicturesDecoded();
        Window w;
        // Painting asks for the pictures shown, so one without a fitting copy would have been
        // decoded by then.
        w.form.widget()->grab();
        // Shows the man, the arrow and the floppy disk as well.
        translate(w.p, menShoes);
        w.form.widget()->grab();
        // A control that moved or grew would have its picture decoded again when the window starts.
        QCOMPARE(storedPicturesDecoded(), decodedBefore);
    }

    // Ties the files that the build step writes to the decoder the program uses: each copy must
    // equal, pixel for pixel, a fresh decoding of the same picture at the same size.
    void aReadyMadeCopyIsThePictureDecoded() {
        const QDir set(":/Mensurio.MyForm.resources");
        const QStringList readyMade = set.entryList({"*@ready"});
        // One for each of the 13 pictures listed in thePicturesAreStoredAsDrawn_data(). The check
        // also keeps the loop from passing on an empty list.
        QCOMPARE(readyMade.size(), 13);
        for (const QString& name : readyMade) {
            // Cuts the six characters of the ending, so button_Deutsch.BackgroundImage@ready leads
            // back to the picture it was made from.
            const QString path = set.filePath(name.chopped(QString("@ready").size()));
            QFile file(set.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const auto made = readReadyPicture(file.readAll());
            QVERIFY2(made, qPrintable(name));
            QCOMPARE(made->storedSize, storedPictureSize(path));
            QVERIFY(!made->copies.isEmpty());
            for (const QImage& copy : made->copies)
                QCOMPARE(copy, decodeStoredPicture(path, copy.size()));
        }
    }

    void longerTextsWidenTowardsTheRight() {
        Window w;
        const QRect before = w.p.label_unbekEinheit.widget()->geometry();
        user::click(w.p.button_Spanisch);
        const QRect after = w.p.label_unbekEinheit.widget()->geometry();
        // The corner stays where it was, so the longer caption can have grown only to the right
        // and downwards.
        QCOMPARE(after.topLeft(), before.topLeft());
        QVERIFY(after.width() > before.width());
        // The list under the caption keeps its place from the layout table.
        QCOMPARE(w.p.cBoxGesuchteMasseinheit.widget()->pos(), QPoint(15, 359));
    }
};

QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
