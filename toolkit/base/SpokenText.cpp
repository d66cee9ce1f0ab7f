#include "toolkit/base/SpokenText.h"

#include <QRegularExpression>
#include <QString>

namespace toolkit {
namespace {

bool isCyrillic(QChar c) { return c.script() == QChar::Script_Cyrillic; }

// The Latin letters that a Cyrillic letter looks exactly like, and that letter.
QChar cyrillicTwin(QChar c) {
    static const QString latin = QStringLiteral("ABCEHKMOPTXYaceopxy");
    static const QString cyrillic = QStringLiteral("АВСЕНКМОРТХУасеорху");
    const qsizetype at = latin.indexOf(c);
    return at < 0 ? c : cyrillic.at(at);
}

} // namespace

QString spokenText(const QString& text) {
    QString spoken = text;
    qsizetype start = 0;
    while (start < spoken.size()) {
        if (!spoken.at(start).isLetter()) {
            ++start;
            continue;
        }
        qsizetype end = start;
        bool cyrillic = false;
        for (; end < spoken.size() && spoken.at(end).isLetter(); ++end)
            cyrillic = cyrillic || isCyrillic(spoken.at(end));
        if (cyrillic) {
            for (qsizetype i = start; i < end; ++i)
                spoken[i] = cyrillicTwin(spoken.at(i));
        }
        start = end;
    }
    return spoken;
}

QString withoutMnemonic(const QString& text) {
    static const QRegularExpression mnemonic(QStringLiteral("&(.)"));
    return QString(text).replace(mnemonic, QStringLiteral("\\1"));
}

} // namespace toolkit
