#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace toolkit {

class DateTime {
public:
    static DateTime Now();
    // The same day at midnight.
    DateTime Date() const;
    // A custom pattern such as "dd.MM.yyyy", in ASCII digits whatever the culture.
    QString ToString(const QString& pattern) const;
    // The general form of the user's culture (LC_ALL, LC_TIME, LANG): short date, a blank, long time.
    QString ToString() const;

    // Tests fix the clock with this; std::nullopt returns to the real one.
    static void setNowForTesting(std::optional<QDateTime> now);

private:
    explicit DateTime(QDateTime value) : value_(std::move(value)) {}
    QDateTime value_;
};

} // namespace toolkit
