/*
 * Keeps one status line on stderr that each call to show rewrites in place, and that clear erases.
 * It is enabled only when stderr is a terminal or the environment forces it. The width of the last
 * text shown is the shared state: show pads over it and clear blanks it. The destructor clears, so
 * a line never outlives its owner.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define QIR_ISATTY _isatty
#define QIR_FILENO _fileno
#else
#include <unistd.h>
#define QIR_ISATTY isatty
#define QIR_FILENO fileno
#endif

namespace qir::cli {

bool ProgressLine::stderrIsTerminal() {
    // Any nonzero integer value of QIRLOG_PROGRESS forces the line on; otherwise isatty decides on
    // stderr's descriptor.
    if (qEnvironmentVariableIntValue("QIRLOG_PROGRESS"))
        return true;
    return QIR_ISATTY(QIR_FILENO(stderr)) != 0;
}

ProgressLine::ProgressLine() : enabled_(stderrIsTerminal()) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::show(const QString& text) {
    if (!enabled_)
        return;
    // Pad over the tail of a longer earlier text instead of relying on
    // terminal escape sequences.
    const QString padded = text.leftJustified(shownWidth_);
    std::fputc('\r', stderr);
    std::fputs(padded.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    shownWidth_ = text.size();
}

void ProgressLine::clear() {
    if (!enabled_ || shownWidth_ == 0)
        return;
    std::fprintf(stderr, "\r%s\r",
                 QString(shownWidth_, QLatin1Char(' ')).toLocal8Bit().constData());
    std::fflush(stderr);
    shownWidth_ = 0;
}

} // namespace qir::cli
