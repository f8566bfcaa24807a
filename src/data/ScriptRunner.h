#pragma once

#include <QString>
#include <vector>

namespace qir {

namespace fb {
class Attachment;
}

// One statement of a script and the line it starts on (from 1).
struct ScriptStatement {
    QString text;
    int line = 0;
};

// Splits a script the way the suite's script tools do: a statement ends at
// the current terminator (";" to begin with) outside quotes and comments;
// "SET TERM x y" changes the terminator and is not itself returned.
// A script that ends inside a statement, a quote or a comment is refused
// (qir::Error): a truncated script must not run half-way.
std::vector<ScriptStatement> splitScript(const QString& script,
                                         const QString& terminator = QStringLiteral(";"));

// Runs every statement, each committed on its own as soon as it succeeds
// (the script tools commit data definition at once, and later statements of
// the script need the objects that earlier ones made). "COMMIT WORK" and
// "COMMIT" therefore have nothing left to commit. A failing statement throws
// fb::DatabaseError whose text ends with the statement's line.
void runScript(fb::Attachment& attachment, const QString& script,
               const QString& terminator = QStringLiteral(";"));

} // namespace qir
