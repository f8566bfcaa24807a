#pragma once

#include <QString>
#include <QStringList>

namespace qir::fb {

// A statement written with named parameters (":USUARIO"), as the program's
// statement objects carry it, turned into the positional form the server
// takes ("?"). names[i] is the name of parameter i, upper-cased; a name
// used twice gives two positions.
struct PositionalSql {
    QString sql;
    QStringList names;

    // Positions of `name` (case ignored).
    QList<int> positionsOf(const QString& name) const;
};

// Quoted text, quoted identifiers and comments are left alone.
PositionalSql toPositional(const QString& sql);

} // namespace qir::fb
