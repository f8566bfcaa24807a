/*
 * Adapts a result set to the report engine's data-source interface, forwarding navigation straight
 * to the set and translating field kinds and values. Values become QVariant: doubles as they are,
 * dates from day numbers, times from milliseconds, blob bytes untouched and other byte strings
 * decoded from Windows-1252.
 */
#include "report/preview/ResultSetReportSource.h"

#include "app/Windows1252.h"
#include "report/ValueFormat.h"
#include "resultset/ResultSet.h"

namespace qir::preview {

bool ResultSetReportSource::active() const { return set_.isActive(); }
// Only an inactive set is opened, so repeated calls leave an open set as it is.
void ResultSetReportSource::open() {
    if (!set_.isActive())
        set_.open();
}
void ResultSetReportSource::close() { set_.close(); }
void ResultSetReportSource::first() { set_.first(); }
void ResultSetReportSource::next() { set_.next(); }
void ResultSetReportSource::prior() { set_.prior(); }
// An empty set is at its end at once.
bool ResultSetReportSource::eof() const { return !set_.isActive() || set_.isEmpty() || set_.eof(); }
int ResultSetReportSource::recordCount() const { return set_.recordCount(); }

QStringList ResultSetReportSource::fieldNames() const {
    QStringList names;
    for (const auto& f : set_.fields())
        names.append(f.name);
    return names;
}

report::FieldKind ResultSetReportSource::fieldKind(const QString& field) const {
    switch (set_.fields().at(static_cast<std::size_t>(set_.fieldByName(field))).kind) {
    case rs::FieldKind::Double: return report::FieldKind::Float;
    case rs::FieldKind::Date: return report::FieldKind::Date;
    case rs::FieldKind::Time: return report::FieldKind::Time;
    case rs::FieldKind::TextBlob: return report::FieldKind::Blob;
    // Any kind not listed above reads as String.
    default: return report::FieldKind::String;
    }
}

QVariant ResultSetReportSource::value(const QString& field) {
    const int column = set_.fieldByName(field);
    const rs::FieldValue v = set_.fieldValue(column);
    // A null value becomes an empty QVariant.
    if (rs::isNull(v))
        return {};
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* day = std::get_if<rs::DayNumber>(&v))
        return rs::dateFromDayNumber(*day);
    if (const auto* t = std::get_if<rs::TimeOfDay>(&v))
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t->ms));
    // Every value not matched above must hold a QByteArray; std::get throws otherwise.
    const QByteArray bytes = std::get<QByteArray>(v);
    if (set_.fields().at(static_cast<std::size_t>(column)).isBlob())
        return bytes; // the engine decodes blobs itself (byte-order marks)
    return cp1252::toUnicode(bytes);
}

QString ResultSetReportSource::displayText(const QString& field) {
    const QVariant v = value(field);
    // Blob bytes are decoded for display here; every other value is formatted with the Brazilian
    // regional settings.
    if (v.typeId() == QMetaType::QByteArray)
        return cp1252::toUnicode(v.toByteArray());
    return report::plainText(v, report::RegionalSettings::brazilian());
}

} // namespace qir::preview
