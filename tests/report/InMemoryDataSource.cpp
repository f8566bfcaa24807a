/*
 * A test data source that serves a fixed table of QVariant rows to the report engine. It keeps a
 * cursor plus counters for opens, closes and blob reads, and it can be set to fail one read.
 * value() is the single read path: it checks for the injected failure, counts blob reads and
 * indexes the current row. displayText() formats what value() returns. makeLogSource builds the
 * eight-column log table from LogRow values, while linesText and oneLineEntries make sample log
 * content.
 */
#include "report/InMemoryDataSource.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "report/text/ValueFormat.h"

namespace qir::test {

using report::FieldKind;

InMemoryDataSource::InMemoryDataSource(std::vector<Field> fields,
                                       std::vector<std::vector<QVariant>> rows)
    : fields_(std::move(fields)), rows_(std::move(rows)) {
    // With no rows the source is at eof from construction, before any call to first().
    eof_ = rows_.empty();
}

void InMemoryDataSource::open() {
    ++opens;
    active_ = true;
}

void InMemoryDataSource::close() {
    ++closes;
    active_ = false;
}

void InMemoryDataSource::first() {
    current_ = 0;
    // Resets eof, so a source that has reached the end can be read again from the start.
    eof_ = rows_.empty();
}

void InMemoryDataSource::next() {
    // On the last row, next() sets eof and leaves current_ where it is. For example, with 3 rows
    // and current_ at 2, eof becomes true and current_ stays 2.
    if (current_ + 1 < static_cast<int>(rows_.size()))
        ++current_;
    else
        eof_ = true;
}

void InMemoryDataSource::prior() {
    if (current_ > 0)
        --current_;
    // Moving back always clears eof, even when current_ is already 0.
    eof_ = false;
}

bool InMemoryDataSource::eof() const {
    // A source that is not open always reports eof, whatever the cursor says.
    return !active_ || eof_;
}

QStringList InMemoryDataSource::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_)
        names.append(f.name);
    return names;
}

int InMemoryDataSource::column(const QString& field) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // Names match without regard to case; an unknown name gives -1.
        if (fields_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

FieldKind InMemoryDataSource::fieldKind(const QString& field) const {
    // An unknown field gives column -1, which at() rejects with std::out_of_range.
    return fields_.at(static_cast<std::size_t>(column(field))).kind;
}

QVariant InMemoryDataSource::value(const QString& field) {
    const int c = column(field);
    // The injected failure fires only on its row and field, with the field name matched without
    // regard to case. It is checked before anything is read or counted.
    if (failAt_ && failAt_->first == current_ &&
        failAt_->second.compare(field, Qt::CaseInsensitive) == 0)
        throw Error(failMessage_);
    // Every read of a Blob column counts, including reads of null values.
    if (fields_[static_cast<std::size_t>(c)].kind == FieldKind::Blob)
        ++blobReads;
    return rows_.at(static_cast<std::size_t>(current_)).at(static_cast<std::size_t>(c));
}

QString InMemoryDataSource::displayText(const QString& field) {
    const QVariant v = value(field);
    // Byte arrays are decoded as Windows-1252. Other values are formatted with Brazilian regional
    // settings.
    if (v.typeId() == QMetaType::QByteArray)
        return cp1252::toUnicode(v.toByteArray());
    return report::plainText(v, report::RegionalSettings::brazilian());
}

void InMemoryDataSource::failReading(int row, const QString& field, const QString& message) {
    // Only one failure can be set; a later call replaces it.
    failAt_ = std::make_pair(row, field);
    failMessage_ = message;
}

std::unique_ptr<InMemoryDataSource> makeLogSource(const std::vector<LogRow>& rows) {
    std::vector<InMemoryDataSource::Field> fields{
        {QStringLiteral("ID"), FieldKind::Float},
        {QStringLiteral("DATA"), FieldKind::Date},
        {QStringLiteral("HORA"), FieldKind::Time},
        {QStringLiteral("USUARIO"), FieldKind::String},
        {QStringLiteral("ACAO"), FieldKind::String},
        {QStringLiteral("TABELA"), FieldKind::String},
        {QStringLiteral("MODULO"), FieldKind::String},
        {QStringLiteral("LOG"), FieldKind::Blob},
    };
    std::vector<std::vector<QVariant>> data;
    for (const LogRow& r : rows) {
        // A null QString becomes a null variant, while an empty but non-null string is kept as
        // text.
        const auto orNull = [](const QString& s) { return s.isNull() ? QVariant() : QVariant(s); };
        // An invalid date or time also becomes a null variant. The log value is passed through as
        // it is.
        data.push_back({r.id, r.data.isValid() ? QVariant(r.data) : QVariant(),
                        r.hora.isValid() ? QVariant(r.hora) : QVariant(), orNull(r.usuario),
                        orNull(r.acao), orNull(r.tabela), orNull(r.modulo), r.log});
    }
    return std::make_unique<InMemoryDataSource>(std::move(fields), std::move(data));
}

// CRLF-separated numbered lines; for example, 3 gives "linha 1\r\nlinha 2\r\nlinha 3", and 0 or
// less gives an empty text.
QByteArray linesText(int lines) {
    QByteArray text;
    for (int i = 1; i <= lines; ++i) {
        if (i > 1)
            text += "\r\n";
        text += "linha " + QByteArray::number(i);
    }
    return text;
}

std::vector<LogRow> oneLineEntries(int count) {
    std::vector<LogRow> rows;
    for (int i = 1; i <= count; ++i) {
        // Only the id and the "registro i" log text vary between entries; all other fields stay
        // the same.
        rows.push_back({double(i), QDate(2016, 12, 1), QTime(9, 30, 15), QStringLiteral("ANA"),
                        QStringLiteral("ALTEROU"), QStringLiteral("CLIENTES"),
                        QStringLiteral("CADASTRO"),
                        QVariant(QByteArray("registro ") + QByteArray::number(i))});
    }
    return rows;
}

} // namespace qir::test
