#include "search/DateTimeReading.h"

#include <QString>

namespace qir::search {
namespace {

// Larger numbers cannot make a valid date or time part; stopping there keeps
// a run of thousands of digits from overflowing.
constexpr int kNumberLimit = 100000;

// A left-to-right reader over one text.
class Scanner {
public:
    explicit Scanner(const QString& text) : text_(text) {}

    void skipSpaces() {
        while (pos_ < text_.size() && text_.at(pos_) == QLatin1Char(' '))
            ++pos_;
    }

    // A run of decimal digits after optional spaces; its value (capped at
    // kNumberLimit) and how many digits it had.
    bool number(int& value, int& digits) {
        skipSpaces();
        value = 0;
        digits = 0;
        while (pos_ < text_.size() && text_.at(pos_) >= QLatin1Char('0') &&
               text_.at(pos_) <= QLatin1Char('9')) {
            if (value < kNumberLimit)
                value = value * 10 + (text_.at(pos_).unicode() - u'0');
            ++pos_;
            ++digits;
        }
        return digits > 0;
    }

    // The character `c` after optional spaces; consumed only when present.
    bool character(QChar c) {
        skipSpaces();
        if (pos_ < text_.size() && text_.at(pos_) == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // "AM"/"PM" after optional spaces, any letter case: 0 or 12 hours to add,
    // or -1 when neither stands here.
    int marker() {
        skipSpaces();
        const QStringView rest = QStringView(text_).mid(pos_, 2);
        if (rest.compare(QLatin1String("AM"), Qt::CaseInsensitive) == 0) {
            pos_ += 2;
            return 0;
        }
        if (rest.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
            pos_ += 2;
            return 12;
        }
        return -1;
    }

    bool atEndAfterSpaces() {
        skipSpaces();
        return pos_ == text_.size();
    }

private:
    const QString& text_;
    qsizetype pos_ = 0;
};

} // namespace

int windowedYear(int twoDigitYear, int currentYear) {
    const int windowStart = currentYear - 50;
    int year = twoDigitYear + windowStart / 100 * 100;
    if (year < windowStart)
        year += 100;
    return year;
}

std::optional<QDate> readDate(const QString& text, int currentYear) {
    Scanner in(text);
    int day = 0, month = 0, year = 0, digits = 0;
    if (!in.number(day, digits) || !in.character(QLatin1Char('/')) || !in.number(month, digits) ||
        !in.character(QLatin1Char('/')) || !in.number(year, digits) || !in.atEndAfterSpaces())
        return std::nullopt;
    if (digits <= 2)
        year = windowedYear(year, currentYear);
    if (year < 1 || year > 9999)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> readTime(const QString& text) {
    Scanner in(text);
    int baseHour = in.marker();
    int hour = 0, minute = 0, second = 0, digits = 0;
    if (!in.number(hour, digits))
        return std::nullopt;
    if (in.character(QLatin1Char(':'))) {
        if (!in.number(minute, digits))
            return std::nullopt;
        if (in.character(QLatin1Char(':')) && !in.number(second, digits))
            return std::nullopt;
    }
    if (baseHour < 0)
        baseHour = in.marker();
    if (!in.atEndAfterSpaces())
        return std::nullopt;
    if (baseHour >= 0) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + baseHour;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

} // namespace qir::search
