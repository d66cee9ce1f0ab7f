#include "support/FormProbe.h"
#include "support/Keyboard.h"
#include "support/UserActions.h"
#include "toolkit/controls/FileDialog.h"
#include "toolkit/controls/MessageBox.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// The mean difference of two pictures of one size, per colour channel, from 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum +=
                std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
        }
    return sum / (3.0 * a.width() * a.height());
}

// The logo as the control shows it: scaled to fit, centred, over the brand colour.
QImage logoAt(QSize size, QSize drawnAt) {
    const QImage source(":/Mensurio.MyForm.resources/pictureBox_Logo.BackgroundImage");
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(QColor(0, 155, 187));
    QSize fitted = source.size().scaled(drawnAt, Qt::KeepAspectRatio);
    const QImage scaled =
        source.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .scaled(fitted * size.width() / drawnAt.width(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    QRect target(QPoint(), scaled.size());
    target.moveCenter(canvas.rect().center());
    painter.drawImage(target, scaled);
    return canvas;
}

} // namespace

class HighDensityTest : public QObject {
    Q_OBJECT

private slots:
    void theWindowDoublesInDevicePixels() {
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        MyForm form;
        FormProbe p(form);
        p.show();
        const QImage shot = form.widget()->grab().toImage();
        QCOMPARE(shot.size(), QSize(702, 1044));
        QCOMPARE(shot.devicePixelRatio(), 2.0);
    }

    void picturesAreDrawnAtTheirOwnResolution() {
        MyForm form;
        FormProbe p(form);
        p.show();
        const QImage logo =
            p.pictureBox_Logo.widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(logo.size(), QSize(208, 128));
        const double sharp = meanDifference(logo, logoAt(logo.size(), logo.size()));
        const double blurred = meanDifference(logo, logoAt(logo.size(), logo.size() / 2));
        // Drawn from the picture's own pixels, the logo matches a sharp rendering better than one scaled up
        // from the window's logical size.
        QVERIFY2(sharp < blurred, qPrintable(QString("sharp %1, blurred %2").arg(sharp).arg(blurred)));
        QVERIFY2(sharp < 6, qPrintable(QString("sharp %1").arg(sharp)));
    }

    // On a screen with room for the window at its scale it keeps its size; on one without, it is drawn
    // at the largest scale that leaves room for the desktop's frame, in its own proportions, and every
    // control the keyboard reaches lies inside it.
    void theWindowFitsItsScreen() {
        MyForm form;
        FormProbe p(form);
        p.show();
        const QRect available = form.widget()->screen()->availableGeometry();
        const QSize size = form.widget()->size();
        // The desktop's own frame, which the offscreen platform does not draw.
        const QMargins frame = form.widget()->windowHandle()->frameMargins();
        const bool room =
            QSize(351, 522).grownBy(frame).boundedTo(available.size()) == QSize(351, 522).grownBy(frame);
        if (room) {
            QCOMPARE(size, QSize(351, 522));
        } else {
            QVERIFY2(size.grownBy(frame).height() <= available.height() &&
                         size.grownBy(frame).width() <= available.width(),
                     qPrintable(QString("%1x%2 on %3x%4")
                                    .arg(size.width())
                                    .arg(size.height())
                                    .arg(available.width())
                                    .arg(available.height())));
            QVERIFY(std::abs(size.width() * 522 - size.height() * 351) <= 522);
        }
        for (toolkit::Control* control : std::initializer_list<toolkit::Control*> {
                 &p.textBox_Kommentar, &p.buttonNeueBerechnung, &p.button_Speichern, &p.button_programmEnde,
                 &p.cBoxGesuchteMasseinheit, &p.button_Tuerkisch}) {
            const QRect place = control->widget()->geometry();
            QVERIFY2(QRect(QPoint(), size).contains(place), qPrintable(control->widget()->objectName()));
            // Its font shrinks with its place, so that its text still fits.
            QVERIFY(control->widget()->fontMetrics().height() <= place.height());
        }
        // A font set once the window shows, as the viewer's each time it opens, shrinks the same way.
        const double scale = p.textBox_Kommentar.widget()->font().pointSizeF() / 9;
        user::choose(p.informationToolStripMenuItem);
        QCOMPARE(p.textBoxDateiInhalt.widget()->font().pointSizeF(), 8.25 * scale);
    }

    // Every dialog lies whole on the screen's available area, as the window does: at twice the scale a
    // file dialog is larger than a screen of 1280 x 800 has room for.
    void everyDialogFitsItsScreen_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("the open dialog") << "open";
        QTest::newRow("the save dialog") << "save";
        QTest::newRow("a message box") << "message";
    }

    void everyDialogFitsItsScreen() {
        QFETCH(QString, dialog);
        MyForm form;
        FormProbe p(form);
        p.show();
        QRect shown;
        QRect available;
        keyboard::whenModalShows([&](QWidget* modal) {
            shown = modal->frameGeometry();
            available = modal->screen()->availableGeometry();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        if (dialog == "open")
            toolkit::OpenFileDialog().ShowDialog();
        else if (dialog == "save")
            toolkit::SaveFileDialog().ShowDialog();
        else
            toolkit::MessageBox::Show("Soll das Programm wirklich beendet werden? ", "",
                                      toolkit::MessageBoxButtons::OKCancel,
                                      toolkit::MessageBoxIcon::Question);
        QVERIFY2(available.contains(shown), qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                                                           .arg(shown.x())
                                                           .arg(shown.y())
                                                           .arg(shown.width())
                                                           .arg(shown.height())
                                                           .arg(available.width())
                                                           .arg(available.height())));
    }
};

QTEST_MAIN(HighDensityTest)
#include "tst_high_density.moc"
