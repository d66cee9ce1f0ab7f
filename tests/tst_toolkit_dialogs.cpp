#include "support/Files.h"
#include "support/Keyboard.h"
#include "toolkit/base/Fonts.h"
#include "toolkit/controls/Application.h"
#include "toolkit/controls/FileDialog.h"
#include "toolkit/controls/MessageBox.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>

#include <functional>

using namespace toolkit;

namespace {

using keyboard::whenModalShows;

// Types a name into Qt's file dialog and takes it with Enter, as a user does.
void enterFileName(QWidget* dialog, const QString& name) {
    // Looks the field up by the object name Qt gives it in its own file dialog, so this works with
    // Qt's widget dialog and not with a native one.
    auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(field);
    field->setText(name);
    QTest::keyClick(field, Qt::Key_Return);
}

// The texts of a dialog's buttons and labels as the user reads them, without their mnemonic marks.
QStringList shownWords(QWidget* dialog) {
    QStringList words;
    // Hidden buttons are skipped, so a word counts only if it is on screen. Removing the ampersand
    // turns a text such as "&Abbrechen" into "Abbrechen".
    for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->isVisible())
            words << QString(button->text()).remove('&');
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->isVisible())
            words << QString(label->text()).remove('&');
    return words;
}

} // namespace

class ToolkitDialogsTest : public QObject {
    Q_OBJECT

private slots:
    // As the program does at start; the suite runs under a German desktop.
    void initTestCase() {
#ifndef Q_OS_WIN
        // The user's own configuration stays out of it, whatever a dialog writes.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
#endif
        loadDesktopTranslations();
    }

    // Words are compared whole, so the label rows include their colon: "Dateiname:" matches,
    // "Dateiname" would not.
    void qtsOwnWordsAreInTheDesktopsLanguage_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("word");
        QTest::newRow("message box, Cancel") << "message box"
                                             << "Abbrechen";
        QTest::newRow("open dialog, its button") << "open dialog"
                                                 << "Öffnen";
        QTest::newRow("open dialog, the folder's label") << "open dialog"
                                                         << "Suchen in:";
        QTest::newRow("open dialog, Cancel") << "open dialog"
                                             << "Abbrechen";
        QTest::newRow("save dialog, its button") << "save dialog"
                                                 << "Speichern";
        QTest::newRow("save dialog, the name's label") << "save dialog"
                                                       << "Dateiname:";
    }

    void qtsOwnWordsAreInTheDesktopsLanguage() {
        QFETCH(QString, dialog);
        QFETCH(QString, word);
        QStringList words;
        whenModalShows([&words](QWidget* modal) {
            words = shownWords(modal);
            // Escape ends the blocking Show or ShowDialog below; the words have to be collected
            // before it, while the widgets are still visible.
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        if (dialog == "message box")
            MessageBox::Show("text", "", MessageBoxButtons::OKCancel, MessageBoxIcon::Question);
        else if (dialog == "open dialog")
            OpenFileDialog().ShowDialog();
        else
            SaveFileDialog().ShowDialog();
        // On a mismatch the message lists every text that was found, which shows whether the
        // translation is absent or merely worded differently.
        QVERIFY2(words.contains(word), qPrintable(words.join(" | ")));
    }

    void aMessageBoxAnswersAsThePlatformDoes_data() {
        // The enums travel through the table as int, a type Qt Test can store and print without
        // further declarations, and are cast back at the call.
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        const int ok = int(MessageBoxButtons::OK);
        const int okCancel = int(MessageBoxButtons::OKCancel);
        // A box with only an OK button has no Cancel to report, so Escape and the close button
        // also answer OK. With OK and Cancel both present, the same two actions answer Cancel.
        QTest::newRow("OK box, Escape") << ok << "escape" << int(DialogResult::OK);
        QTest::newRow("OK box, close button") << ok << "close" << int(DialogResult::OK);
        QTest::newRow("OK box, Enter") << ok << "enter" << int(DialogResult::OK);
        QTest::newRow("OK/Cancel, Escape") << okCancel << "escape" << int(DialogResult::Cancel);
        QTest::newRow("OK/Cancel, close button") << okCancel << "close" << int(DialogResult::Cancel);
        QTest::newRow("OK/Cancel, Enter picks the default OK")
            << okCancel << "enter" << int(DialogResult::OK);
    }

    void aMessageBoxAnswersAsThePlatformDoes() {
        QFETCH(int, buttons);
        QFETCH(QString, how);
        QFETCH(int, expected);
        QString shownText, shownTitle;
        whenModalShows([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            // Text and title are copied out here because the box is only within reach while it is
            // showing.
            shownText = box->text();
            shownTitle = box->windowTitle();
            if (how == "escape")
                QTest::keyClick(box, Qt::Key_Escape);
            else if (how == "enter")
                QTest::keyClick(box, Qt::Key_Return);
            else
                box->close();
        });
        const DialogResult result = MessageBox::Show("\nText with a leading line feed", "",
                                                     MessageBoxButtons(buttons), MessageBoxIcon::Question);
        QCOMPARE(int(result), expected);
        // The line feed at the start must reach the box untrimmed, and the empty title must not be
        // replaced by a default one.
        QCOMPARE(shownText, QString("\nText with a leading line feed"));
        QCOMPARE(shownTitle, QString(""));
    }

    void dialogsKeepTheDesktopsFontWhileControlsTakeTheDefaultOne() {
        const QFont desktop = QApplication::font();
        Application::EnableVisualStyles();
        QCOMPARE(QApplication::font(), DefaultFont());
        QCOMPARE(QFontInfo(QApplication::font()).family(), QString("DejaVu Sans"));
        const auto shownFont = [](const std::function<void()>& show) {
            QFont shown;
            whenModalShows([&shown](QWidget* modal) {
                shown = modal->font();
                QTest::keyClick(modal, Qt::Key_Escape);
            });
            show();
            return shown;
        };
        QCOMPARE(shownFont([] {
                     MessageBox::Show("text", "", MessageBoxButtons::OK, MessageBoxIcon::Information);
                 }),
                 desktop);
        QCOMPARE(shownFont([] {
                     OpenFileDialog().ShowDialog();
                 }),
                 desktop);
    }

    void aCancelledFileDialogAnswersCancelAndKeepsItsFileName() {
        OpenFileDialog dialog;
        dialog.FileName = "kept";
        whenModalShows([](QWidget* modal) {
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QCOMPARE(dialog.ShowDialog(), DialogResult::Cancel);
        QCOMPARE(dialog.FileName, QString("kept"));
    }

    void theOpenDialogGivesTheFullPathOfAnExistingFile() {
        QTemporaryDir folder;
        writeBytes(folder.filePath("records.txt"), "x");
        OpenFileDialog dialog;
        dialog.Filter = "(*.txt)|*.txt";
        dialog.InitialDirectory = folder.path();
        dialog.RestoreDirectory = true;
        dialog.Title = "Datei Öffnen";
        // Browsing in the dialog may change the process's working directory; with RestoreDirectory
        // set it must be the same after the dialog as before.
        const QString before = QDir::currentPath();
        whenModalShows([](QWidget* modal) {
            QCOMPARE(modal->windowTitle(), QString("Datei Öffnen"));
            // Only the bare name is typed. InitialDirectory supplies the folder, and FileName must
            // come back as the full path.
            enterFileName(modal, "records.txt");
        });
        QCOMPARE(dialog.ShowDialog(), DialogResult::OK);
        QCOMPARE(dialog.FileName, folder.filePath("records.txt"));
        QCOMPARE(QDir::currentPath(), before);
    }

    // The columns after the name show their whole text: a file's size and type, a folder's type.
    void theFileListsColumnsAreReadable() {
        QTemporaryDir folder;
        writeBytes(folder.filePath("records.txt"), QByteArray(24000, 'x'));
        QDir(folder.path()).mkdir("Ordner");
        OpenFileDialog dialog;
        dialog.Filter = "(*.txt)|*.txt";
        dialog.InitialDirectory = folder.path();
        QStringList cut;
        whenModalShows([&cut](QWidget* modal) {
            auto* files = modal->findChild<QTreeView*>("treeView");
            QVERIFY(files);
            QTRY_COMPARE(files->model()->rowCount(files->rootIndex()), 2);
            QTest::qWait(50);
            for (int column = 1; column < files->header()->count(); ++column) {
                if (files->header()->isSectionHidden(column))
                    continue;
                if (files->header()->sectionSize(column) <
                    static_cast<QAbstractItemView*>(files)->sizeHintForColumn(column))
                    cut << files->model()->headerData(column, Qt::Horizontal).toString();
            }
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        dialog.ShowDialog();
        QCOMPARE(cut, QStringList());
    }

    void theSaveDialogAddsTheFiltersExtension() {
        QTemporaryDir folder;
        SaveFileDialog dialog;
        dialog.Filter = "(*.txt)|*.txt";
        dialog.InitialDirectory = folder.path();
        whenModalShows([](QWidget* modal) {
            enterFileName(modal, "Neu");
        });
        QCOMPARE(dialog.ShowDialog(), DialogResult::OK);
        QCOMPARE(dialog.FileName, folder.filePath("Neu.txt"));
    }

    void theOverwritePromptAsksBeforeReplacing_data() {
        QTest::addColumn<bool>("prompt");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<int>("expected");
        QTest::newRow("prompt, user agrees") << true << true << int(DialogResult::OK);
        QTest::newRow("prompt, user declines") << true << false << int(DialogResult::Cancel);
        // The agree column has no effect in this row, because no question is expected.
        QTest::newRow("no prompt") << false << false << int(DialogResult::OK);
    }

    void theOverwritePromptAsksBeforeReplacing() {
        QFETCH(bool, prompt);
        QFETCH(bool, agree);
        QFETCH(int, expected);
        QTemporaryDir folder;
        writeBytes(folder.filePath("old.txt"), "old");
        SaveFileDialog dialog;
        dialog.Filter = "(*.txt)|*.txt";
        dialog.InitialDirectory = folder.path();
        dialog.OverwritePrompt = prompt;
        bool asked = false;
        whenModalShows([&](QWidget* fileDialog) {
            if (prompt) {
                whenModalShows(
                    [&](QWidget* question) {
                        asked = qobject_cast<QMessageBox*>(question) != nullptr;
                        auto* box = qobject_cast<QMessageBox*>(question);
                        box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
                        if (!agree)
                            whenModalShows(
                                [](QWidget* again) {
                                    QTest::keyClick(again, Qt::Key_Escape);
                                },
                                question);
                    },
                    fileDialog);
            }
            enterFileName(fileDialog, "old.txt");
        });
        QCOMPARE(int(dialog.ShowDialog()), expected);
        QCOMPARE(asked, prompt);
        QCOMPARE(QFile(folder.filePath("old.txt")).size(), 3);
    }

private:
    QTemporaryDir configuration;

private slots:
    // Qt's dialog keeps its history in settings every Qt program of the user shares; the program keeps
    // no state, so they are as they were after each dialog, also where they were not there at all.
    void aFileDialogLeavesNoStateBehind() {
        const auto shared = [] {
            QSettings settings(QSettings::UserScope, "QtProject");
            settings.setFallbacksEnabled(false);
            QStringList state {settings.fileName()};
            for (const QString& key : settings.allKeys())
                state << key + "=" + settings.value(key).toString();
#ifndef Q_OS_WIN
            state << (QFileInfo::exists(settings.fileName()) ? "a file" : "no file");
#endif
            return state;
        };
        const QStringList before = shared();
        QTemporaryDir folder;
        SaveFileDialog dialog;
        dialog.Filter = "(*.txt)|*.txt";
        dialog.InitialDirectory = folder.path();
        whenModalShows([](QWidget* modal) {
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        QCOMPARE(dialog.ShowDialog(), DialogResult::Cancel);
        QCOMPARE(shared(), before);
    }
};

// Creates a QApplication, which widgets need. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ToolkitDialogsTest)
#include "tst_toolkit_dialogs.moc"
