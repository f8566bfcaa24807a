#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// What the report engine needs of an application data set. The result set
// of a search implements it through a small adapter; tests use rows held in
// memory. Values are typed: a double, a QDate, a QTime, a QString, a
// QByteArray (text blobs as stored, Windows-1252 unless they begin with a
// byte-order mark), a bool, or an invalid QVariant for null.
namespace qir::report {

enum class FieldKind { Float, Integer, Boolean, Date, Time, DateTime, String, Blob };

class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;

    virtual bool active() const = 0;
    // No effect when already open.
    virtual void open() = 0;
    virtual void close() = 0;

    virtual void first() = 0;
    virtual void next() = 0;
    // Moves back one row; may throw, which the engine ignores.
    virtual void prior() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;

    virtual QStringList fieldNames() const = 0;
    // REQUIRES: fieldNames() contains `field`.
    virtual FieldKind fieldKind(const QString& field) const = 0;
    // The current row's value. Reading a text blob may fetch it first and
    // may throw with the data set's own message.
    virtual QVariant value(const QString& field) = 0;
    // The current row's display text: dates dd/mm/yyyy, times hh:mm:ss,
    // strings unchanged, null as an empty text.
    virtual QString displayText(const QString& field) = 0;
};

} // namespace qir::report
