#pragma once

#include <QString>

// A progress line on stderr that rewrites itself in place, shown only when
// stderr is a terminal: a script capturing stderr gets nothing but the one
// line of a failure.
namespace qir::cli {

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine(); // clears what it last showed
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool enabled() const { return enabled_; }
    void show(const QString& text);
    void clear();

    // Whether stderr is a terminal (QIRLOG_PROGRESS=1 forces it on, for tests).
    static bool stderrIsTerminal();

private:
    bool enabled_;
    qsizetype shownWidth_ = 0;
};

} // namespace qir::cli
