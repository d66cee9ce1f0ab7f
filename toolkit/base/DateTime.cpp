#include "toolkit/base/DateTime.h"

#include <QLocale>
#include <QRegularExpression>

namespace toolkit {
namespace {

std::optional<QDateTime> fixedNow;

// The culture that the user's environment names for dates and times, as the C library reads it.
QString cultureName() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("C");
}

bool isInvariant(const QString& name) { return name == "C" || name == "POSIX" || name.startsWith("C."); }

// Qt's short dates carry two-digit years where the platform's carry four.
QString fullYears(QString pattern) {
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    return pattern.replace(twoDigitYear, QStringLiteral("yyyy"));
}

// Qt's long time names the time zone, which the platform's long time does not.
QString withoutTimeZone(QString pattern) {
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?\\bt+\\b\\)?"));
    return pattern.remove(zone).trimmed();
}

// Newer culture data puts a narrow no-break space before "PM" and other spaces between the parts; a
// record's bytes stay the same under every Qt.
QString withPlainBlanks(QString text) {
    for (QChar& c : text) {
        if (c.isSpace())
            c = u' ';
    }
    return text;
}

} // namespace

DateTime DateTime::Now() { return DateTime(fixedNow ? *fixedNow : QDateTime::currentDateTime()); }

DateTime DateTime::Date() const { return DateTime(QDateTime(value_.date(), QTime(0, 0))); }

QString DateTime::ToString(const QString& pattern) const { return QLocale::c().toString(value_, pattern); }

QString DateTime::ToString() const {
    const QString name = cultureName();
    if (isInvariant(name))
        return QLocale::c().toString(value_, QStringLiteral("MM/dd/yyyy HH:mm:ss"));
    const QLocale culture(name.section('.', 0, 0).section('@', 0, 0));
    const QString pattern = fullYears(culture.dateFormat(QLocale::ShortFormat)) + ' ' +
                            withoutTimeZone(culture.timeFormat(QLocale::LongFormat));
    return withPlainBlanks(culture.toString(value_, pattern));
}

void DateTime::setNowForTesting(std::optional<QDateTime> now) { fixedNow = std::move(now); }

} // namespace toolkit
