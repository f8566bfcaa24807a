/*
 * Splits a script into statements at a terminator that SET TERM statements may change, then
 * executes each statement in order on an attachment. splitScript walks the text one character at a
 * time, copying quoted text and comments whole so that a terminator inside them does not end a
 * statement, and records the line each statement starts on. runScript skips COMMIT statements and
 * rethrows a failing statement's database error with that start line appended.
 */
#include "data/ScriptRunner.h"

#include "core/Error.h"
#include "data/fb/Attachment.h"
#include "data/fb/DatabaseError.h"

#include <QRegularExpression>

namespace qir {
namespace {

// "SET TERM <new> <old>": the new terminator, or empty when `statement` is
// something else.
QString newTerminator(const QString& statement) {
    // Matches the whole trimmed statement: with ';' in force, "SET TERM ^ ;" ends at the ';',
    // leaving "SET TERM ^", so '^' becomes the terminator from the next statement on.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = setTerm.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

bool isCommit(const QString& statement) {
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return commit.match(statement).hasMatch();
}

} // namespace

std::vector<ScriptStatement> splitScript(const QString& script, const QString& initialTerminator) {
    std::vector<ScriptStatement> out;
    QString term = initialTerminator;
    QString current;
    int line = 1;
    // Zero means the current statement has no text yet; it is set at the first non-space character
    // or quote.
    int startLine = 0;
    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = script[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text (a doubled quote stays inside).
            const qsizetype start = i++;
            for (;;) {
                if (i >= n)
                    throw Error(QStringLiteral("Script ends inside quoted text begun on line %1")
                                    .arg(line));
                if (script[i] == c) {
                    // Two quote characters in a row stay part of the text, so 'it''s' is one
                    // quoted run.
                    if (i + 1 < n && script[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            const QString quoted = script.mid(start, i - start);
            if (startLine == 0)
                startLine = line;
            line += int(quoted.count(QLatin1Char('\n')));
            current += quoted;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            if (end < 0)
                throw Error(
                    QStringLiteral("Script ends inside a comment begun on line %1").arg(line));
            const QString comment = script.mid(i, end + 2 - i);
            line += int(comment.count(QLatin1Char('\n')));
            // A comment between statements belongs to none of them.
            if (!current.trimmed().isEmpty())
                current += comment;
            i = end + 2;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            // A line comment runs up to the newline but not through it, so the main loop still
            // counts that newline.
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            const qsizetype stop = end < 0 ? n : end;
            if (!current.trimmed().isEmpty())
                current += script.mid(i, stop - i);
            i = stop;
            continue;
        }
        // The terminator is compared only at positions outside quotes and comments, and a
        // terminator of several characters must match in full.
        if (script.mid(i, term.size()) == term) {
            const QString statement = current.trimmed();
            current.clear();
            i += term.size();
            // Consecutive terminators give an empty statement, which is dropped.
            if (statement.isEmpty()) {
                startLine = 0;
                continue;
            }
            const QString next = newTerminator(statement);
            if (!next.isEmpty())
                term = next;
            else
                out.push_back({statement, startLine});
            startLine = 0;
            continue;
        }
        if (c == QLatin1Char('\n'))
            ++line;
        else if (startLine == 0 && !c.isSpace())
            startLine = line;
        current += c;
        ++i;
    }
    // Text left after the last terminator is an error rather than a final statement.
    if (!current.trimmed().isEmpty())
        throw Error(
            QStringLiteral(
                "Script ends inside a statement begun on line %1 (terminator \"%2\" missing)")
                .arg(startLine)
                .arg(term));
    return out;
}

void runScript(fb::Attachment& attachment, const QString& script, const QString& terminator) {
    for (const ScriptStatement& s : splitScript(script, terminator)) {
        // COMMIT and COMMIT WORK are skipped rather than sent to the server.
        if (isCommit(s.text))
            continue;
        try {
            attachment.execute(s.text);
        } catch (const fb::DatabaseError& e) {
            // Keeps the server's SQL and GDS codes while adding the statement's starting line to
            // the message.
            throw fb::DatabaseError(e.message() +
                                        QStringLiteral("\n(statement at line %1)").arg(s.line),
                                    e.sqlCode(), e.gdsCode());
        }
    }
}

} // namespace qir
