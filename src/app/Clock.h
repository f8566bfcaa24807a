#pragma once

#include <QDate>

namespace qir {

// Where the program learns today's date: the two-digit-year window of the
// search and the date printed on reports. Tests pass a fixed day so that
// their expectations do not move with the calendar.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
};

// The machine's local calendar.
class SystemClock final : public Clock {
public:
    QDate today() const override;
};

// Always the same day.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDate day) : day_(day) {}
    QDate today() const override { return day_; }

private:
    QDate day_;
};

// The program-wide clock: the system clock unless a test installed another.
const Clock& clock();
// Installs `replacement` (not owned; must outlive its use) or, with nullptr,
// the system clock again.
void setClock(const Clock* replacement);

} // namespace qir
