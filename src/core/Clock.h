#pragma once

#include <QDate>
#include <QDateTime>
#include <utility>

namespace qir {

// Where the program learns the date and time: the two-digit-year window of
// the search and the Date and Time printed on reports. Tests install a fixed
// moment so that their expectations do not move with the calendar.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The machine's local time.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
};

// Always the same moment.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime moment) : moment_(std::move(moment)) {}
    QDateTime now() const override { return moment_; }

private:
    QDateTime moment_;
};

// The program-wide clock: the system clock unless a test installed another.
const Clock& clock();

// Installs `replacement` (not owned; must outlive the scope) as the
// program-wide clock for the scope's lifetime, then puts back the one it
// replaced.
class ClockScope {
public:
    explicit ClockScope(const Clock& replacement);
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    const Clock* previous_;
};

} // namespace qir
