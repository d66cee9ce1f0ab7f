#pragma once

#include "support/FormProbe.h"
#include "support/ScriptedResponder.h"
#include "support/UserActions.h"
#include "toolkit/base/DateTime.h"

#include <QString>
#include <QTest>

// One translation as a user makes it, with the mouse on the real widgets.
struct Translation {
    QString group; // "men", "women" or "children"
    int object;
    int knownMeasure;
    int knownSize;
    int wantedMeasure;
};

// Men's shoes, EU 42 into US: 9.
inline const Translation menShoes {"men", 4, 2, 5, 0};

inline toolkit::RadioButton& groupButton(FormProbe& p, const QString& group) {
    if (group == "women")
        return p.rButtonFrau;
    if (group == "children")
        return p.rButtonKind;
    return p.rButtonMann;
}

inline void translate(FormProbe& p, const Translation& t) {
    user::click(groupButton(p, t.group));
    user::pick(p.cBoxObjektwahl, t.object);
    user::pick(p.cBoxBekannteMasseinheit, t.knownMeasure);
    user::pick(p.cBoxBekannteGroesse, t.knownSize);
    user::pick(p.cBoxGesuchteMasseinheit, t.wantedMeasure);
    user::click(p.button_uebersetzen);
}

// The flag button of a language, by its number.
inline toolkit::Button& flagButton(FormProbe& p, int language) {
    toolkit::Button* const flags[] = {&p.button_Deutsch, &p.button_Englisch, &p.button_Russisch,
                                      &p.button_Spanisch, &p.button_Tuerkisch};
    return *flags[language - 1];
}

// One data row per interface language, named for it, with its number in the column "language".
inline void addLanguageRows() {
    QTest::addColumn<int>("language");
    const char* const names[] = {"German", "English", "Russian", "Spanish", "Turkish"};
    for (int language = 1; language <= 5; ++language)
        QTest::newRow(names[language - 1]) << language;
}

// A shown window whose dialogs a script answers, on a fixed clock: unless a test names another time,
// 9 July 2017, 14:05:33.
struct Window {
    ScriptedResponder responder;
    MyForm form;
    FormProbe p {form};

    explicit Window(const QDateTime& now = QDateTime(QDate(2017, 7, 9), QTime(14, 5, 33))) {
        toolkit::DateTime::setNowForTesting(now);
        p.show();
    }
    ~Window() { toolkit::DateTime::setNowForTesting(std::nullopt); }

    // Waits while the viewer reads a file in the background, as a user waits to see all of it; false when
    // the read does not end within a minute.
    bool readWhole() {
        return QTest::qWaitFor(
            [this] {
                return !p.textBoxDateiInhalt.reading();
            },
            60000);
    }

    QStringList messageTexts() const {
        QStringList texts;
        for (const auto& message : responder.messages)
            texts << message.text;
        return texts;
    }
};

// Men's shoes translated as a user does before saving in one of the save modes ("new", "extend" or
// "quick"): the file dialog will be answered with path and the message that follows with OK.
inline void translateForSaving(Window& w, const QString& mode, const QString& path) {
    if (mode == "quick")
        w.form.setDateiNamePfad(path);
    translate(w.p, menShoes);
    if (mode != "quick")
        w.responder.answerFile(toolkit::DialogResult::OK, path);
    w.responder.answerMessage(toolkit::DialogResult::OK);
}

// The save command of a save mode, chosen as a user does.
inline void chooseSave(Window& w, const QString& mode) {
    if (mode == "new")
        user::choose(w.p.neueDateiToolStripMenuItem);
    else if (mode == "extend")
        user::choose(w.p.dateiErweiternToolStripMenuItem);
    else
        user::click(w.p.button_Speichern);
}

inline void translateAndSave(Window& w, const QString& mode, const QString& path) {
    translateForSaving(w, mode, path);
    chooseSave(w, mode);
}
