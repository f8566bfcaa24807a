/*
 * Adapts the result set behind a data link to the report's data source interface. Navigation and
 * field calls go through set(), which throws a ReportError when the link has no result set; close,
 * eof and recordCount instead accept a missing set. value() turns the set's field values into
 * QVariants: doubles, dates from day numbers, times from milliseconds, texts decoded from
 * Windows-1252, and blob texts left as bytes. Before it reads a text that is still pending, it
 * loads the texts of a batch of rows ahead.
 */
#include "report/engine/DataLinkSource.h"

#include "core/Windows1252.h"
#include "report/template/ReportError.h"
#include "report/text/ValueFormat.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"

#include <QTime>

namespace qir::report {

DataLinkSource::DataLinkSource(rs::DataLink& link, int textReadAhead)
    : link_(link), textReadAhead_(textReadAhead) {}

rs::ResultSet& DataLinkSource::set() const {
    rs::ResultSet* set = link_.resultSet();
    if (!set)
        throw ReportError(QStringLiteral("The data link has no data set"));
    return *set;
}

bool DataLinkSource::active() const {
    return link_.isActive();
}

void DataLinkSource::open() {
    set().open();
}

// Unlike open, this does not throw when the link has no set; closing then does nothing.
void DataLinkSource::close() {
    if (rs::ResultSet* s = link_.resultSet())
        s->close();
}

void DataLinkSource::first() {
    set().first();
}

void DataLinkSource::next() {
    set().next();
}

void DataLinkSource::prior() {
    set().prior();
}

bool DataLinkSource::eof() const {
    const rs::ResultSet* s = link_.resultSet();
    // A missing or inactive set counts as end of data, so a loop over an unopened source stops at
    // once.
    return !s || !s->isActive() || s->eof();
}

int DataLinkSource::recordCount() const {
    const rs::ResultSet* s = link_.resultSet();
    return s ? s->recordCount() : 0;
}

QStringList DataLinkSource::fieldNames() const {
    QStringList names;
    for (const rs::FieldDescription& f : set().fields())
        names.append(f.name);
    return names;
}

FieldKind DataLinkSource::fieldKind(const QString& field) const {
    const rs::ResultSet& s = set();
    // Double maps to Float and TextBlob to Blob; the other kinds keep their names.
    switch (s.fields().at(static_cast<std::size_t>(s.fieldByName(field))).kind) {
    case rs::FieldKind::Double:
        return FieldKind::Float;
    case rs::FieldKind::Date:
        return FieldKind::Date;
    case rs::FieldKind::Time:
        return FieldKind::Time;
    case rs::FieldKind::Text:
        return FieldKind::String;
    case rs::FieldKind::TextBlob:
        return FieldKind::Blob;
    }
    // Any result set kind not listed above is reported as a string.
    return FieldKind::String;
}

QVariant DataLinkSource::value(const QString& field) {
    rs::ResultSet& s = set();
    const int column = s.fieldByName(field);
    const int recNo = s.recNo();
    // recNo must be above 0, so a batch loads only while the set stands on a row; with recNo 10
    // and the default read-ahead of 512, rows 10 to 521 are loaded.
    if (textReadAhead_ > 0 && recNo > 0 && s.isPending(recNo, column)) {
        // The report walks the rows in order: the texts of the rows ahead
        // come in one batch rather than one round trip each.
        s.loadTexts(recNo, recNo + textReadAhead_ - 1);
    }
    const rs::FieldValue v = s.fieldValue(column);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* day = std::get_if<rs::DayNumber>(&v))
        return rs::dateFromDayNumber(*day);
    if (const auto* time = std::get_if<rs::TimeOfDay>(&v))
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time->ms));
    // Blob texts stay as raw bytes for the memo to decode; only short texts are decoded here.
    if (const auto* text = std::get_if<QByteArray>(&v)) {
        if (s.fields().at(static_cast<std::size_t>(column)).isBlob())
            return *text;
        return cp1252::toUnicode(*text);
    }
    // Any other alternative of the field value gives an invalid QVariant.
    return {};
}

QString DataLinkSource::displayText(const QString& field) {
    const QVariant v = value(field);
    // Blob bytes are decoded for display here; every other value is formatted with the Brazilian
    // regional settings.
    if (v.typeId() == QMetaType::QByteArray)
        return cp1252::toUnicode(v.toByteArray());
    return plainText(v, RegionalSettings::brazilian());
}

} // namespace qir::report
