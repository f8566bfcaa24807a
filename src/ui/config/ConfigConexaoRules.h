#pragma once

#include <QString>
#include <QStringList>

// What the connection configuration dialog does to its texts, apart from
// the dialog: the path's separator, the test connection's parameter lines,
// the database entry and the elapsed-time text.
namespace qir::ui::config {

// The folder text with a separator at its end: "\" unless the text holds a
// "/" or "\" already, in which case the first of them found from the left.
// It is appended after any trailing blanks, and only when the last
// non-blank character is not a separator; an empty text becomes "\".
QString withPathSeparator(const QString& caminho);

// What the database entry of the test connection is: "server:folderSYSTEM.DAT"
// when the trimmed server text is not empty (the server text as typed),
// "folderSYSTEM.DAT" otherwise.
QString databaseEntry(const QString& servidor, const QString& caminho);

// The twelve lines every test appends to the test connection's parameters;
// the account is the suite's service account (logServiceAccount()).
const QStringList& testConnectionLines();

// A name=value list read and written as the suite's components do: names
// match regardless of letter case, the first matching line wins; setting a
// name replaces that line, spelled as given, or appends one.
QString parameterValue(const QStringList& lines, const QString& name);
void setParameterValue(QStringList& lines, const QString& name, const QString& value);

// The status text after a successful connect: the seconds field of the
// elapsed time read as a time of day, two digits (75 s gives "15").
QString connectedText(qint64 elapsedMilliseconds);

} // namespace qir::ui::config
