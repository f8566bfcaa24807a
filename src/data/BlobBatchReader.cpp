/*
 * Prepares one SELECT per reader that fetches every result column of the rows whose key is among
 * kKeysPerRun placeholders, with each text blob also cast to VARCHAR when it is short enough.
 * read() cuts the caller's rows into runs. readRun() binds the keys, matches each fetched row to
 * its asked row and compares the non-blob columns. It then takes inline texts at once and reads
 * long ones by blob id after the cursor closes. Rows never matched keep nullopt.
 */
#include "data/BlobBatchReader.h"

#include "data/fb/Attachment.h"
#include "data/fb/Blob.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"

#include <QStringList>
#include <algorithm>

namespace qir {
namespace {

// Doubles every double quote inside the name and wraps the result, so a"b becomes "a""b".
QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QByteArrayView withoutTrailingBlanks(QByteArrayView text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return text.first(n);
}

// The cursor's value of result column `index` as the result set holds a
// value of column `column`.
rs::FieldValue resultValue(const fb::Cursor& cursor, int index, const fb::Column& column) {
    if (cursor.isNull(index))
        return std::monostate{};
    // Any other column type is read as its raw text bytes.
    switch (column.type) {
    case fb::ColumnType::Double:
        return cursor.toDouble(index);
    case fb::ColumnType::Date:
        return rs::dayNumberFromJulianDay(cursor.dayNumber(index));
    case fb::ColumnType::Time:
        return rs::TimeOfDay{static_cast<std::uint32_t>(cursor.msecs(index))};
    default:
        return cursor.textBytes(index);
    }
}

} // namespace

bool sameColumnValue(const rs::FieldValue& a, const rs::FieldValue& b) {
    const auto* ta = std::get_if<QByteArray>(&a);
    const auto* tb = std::get_if<QByteArray>(&b);
    // Two texts compare with trailing spaces dropped, so "ab " equals "ab"; any other pair, null
    // included, must be exactly equal.
    if (ta && tb)
        return withoutTrailingBlanks(*ta) == withoutTrailingBlanks(*tb);
    return a == b;
}

void bindFieldValue(fb::PreparedStatement& statement, int index, const rs::FieldValue& value) {
    if (const auto* d = std::get_if<double>(&value))
        statement.setDouble(index, *d);
    else if (const auto* day = std::get_if<rs::DayNumber>(&value))
        statement.setDate(index, static_cast<qint32>(rs::julianDay(*day)));
    else if (const auto* time = std::get_if<rs::TimeOfDay>(&value))
        statement.setTime(index, static_cast<qint32>(time->ms));
    else
        statement.setText(index, std::get<QByteArray>(value));
}

BlobBatchReader::BlobBatchReader(fb::Attachment& connection, const std::vector<fb::Column>& columns,
                                 const QString& table, int keyColumn)
    : columns_(columns), keyColumn_(keyColumn) {
    // A text of at most kInlineBytes bytes comes as a VARCHAR (the cast
    // keeps its bytes and character set); a longer one leaves it null and is
    // read by its blob id, which every row carries.
    QStringList items;
    const QString inlineBytes = QString::number(kInlineBytes);
    for (const fb::Column& c : columns_) {
        // Records each column's first result place before its items are added: columns ID, a text
        // blob NOTE, then X get places 0, 1 and 3, with NOTE's blob id at 2.
        resultIndex_.push_back(static_cast<int>(items.size()));
        const QString name = quoted(c.name);
        if (c.isTextBlob()) {
            // Null when the text is null or longer than kInlineBytes bytes; the plain name that
            // follows brings the blob id.
            items << QStringLiteral(
                         "CASE WHEN OCTET_LENGTH(%1) <= %2 THEN CAST(%1 AS VARCHAR(%2)) END")
                         .arg(name, inlineBytes);
        }
        items << name;
    }
    QStringList keys;
    // A fixed count of placeholders lets the one prepared statement serve every run, whatever its
    // size.
    for (int i = 0; i < kKeysPerRun; ++i)
        keys << QStringLiteral("?");
    const QString sql = QLatin1String("SELECT ") + items.join(QLatin1String(", ")) +
                        QLatin1String(" FROM ") + quoted(table) + QLatin1String(" WHERE ") +
                        quoted(columns_[keyColumn].name) + QLatin1String(" IN (") +
                        keys.join(QLatin1Char(',')) + QLatin1Char(')');
    statement_ = connection.prepare(sql);
}

BlobBatchReader::~BlobBatchReader() = default;

std::vector<std::optional<rs::ResultProvider::RowBlobs>>
BlobBatchReader::read(fb::Transaction& transaction,
                      const std::vector<std::vector<rs::FieldValue>>& rows) {
    std::vector<std::optional<rs::ResultProvider::RowBlobs>> out(rows.size());
    // 600 rows give runs [0,256), [256,512) and [512,600), each a separate execution.
    for (std::size_t begin = 0; begin < rows.size(); begin += kKeysPerRun)
        readRun(transaction, rows, begin, std::min(rows.size(), begin + kKeysPerRun), out);
    return out;
}

void BlobBatchReader::readRun(fb::Transaction& transaction,
                              const std::vector<std::vector<rs::FieldValue>>& rows,
                              std::size_t begin, std::size_t end,
                              std::vector<std::optional<rs::ResultProvider::RowBlobs>>& out) {
    // A key that is null finds nothing (the one-row read gives the error);
    // the statement's unused places repeat a key already asked for.
    std::vector<std::size_t> asked;
    for (std::size_t r = begin; r < end; ++r) {
        if (!rs::isNull(rows[r][keyColumn_]))
            asked.push_back(r);
    }
    // A run whose keys are all null sends nothing, and its rows stay nullopt.
    if (asked.empty())
        return;
    for (int i = 0; i < kKeysPerRun; ++i) {
        // Places past the asked keys repeat the last one: with 3 keys, places 3 to 255 all bind
        // the key of rows[asked[2]].
        const std::size_t r = asked[std::min<std::size_t>(i, asked.size() - 1)];
        bindFieldValue(*statement_, i, rows[r][keyColumn_]);
    }

    struct LongText {
        std::size_t row;
        std::size_t blob;
        fb::BlobId id;
    };
    std::vector<LongText> longTexts;
    std::unique_ptr<fb::Cursor> cursor = statement_->open(transaction);
    while (cursor->fetch()) {
        const rs::FieldValue key =
            resultValue(*cursor, resultIndex_[keyColumn_], columns_[keyColumn_]);
        // Matched by exact FieldValue equality, not by sameColumnValue; when two asked rows share
        // a key, only the first receives the texts.
        const auto found = std::find_if(asked.begin(), asked.end(),
                                        [&](std::size_t r) { return rows[r][keyColumn_] == key; });
        if (found == asked.end())
            continue;
        const std::vector<rs::FieldValue>& expected = rows[*found];
        bool same = true;
        for (std::size_t c = 0; c < columns_.size() && same; ++c) {
            // Blob columns are skipped, because the caller holds null there.
            if (!columns_[c].isTextBlob())
                same = sameColumnValue(resultValue(*cursor, resultIndex_[c], columns_[c]),
                                       expected[c]);
        }
        if (!same)
            continue;
        rs::ResultProvider::RowBlobs texts;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (!columns_[c].isTextBlob())
                continue;
            const int index = resultIndex_[c];
            // Place index+1 is the blob id, which is null only when the text itself is null.
            if (cursor->isNull(index + 1)) {
                texts.emplace_back(std::nullopt);
            } else if (!cursor->isNull(index)) {
                texts.emplace_back(cursor->textBytes(index));
            } else {
                // Too long to travel inline: an empty placeholder for now, filled by readBlob once
                // the cursor is closed.
                longTexts.push_back({*found, texts.size(), cursor->blobId(index + 1)});
                texts.emplace_back(QByteArray());
            }
        }
        out[*found] = std::move(texts);
    }
    cursor->close();
    // Read once the cursor is done, in the same transaction, so that the
    // long texts belong to the rows just compared.
    for (const LongText& t : longTexts)
        (*out[t.row])[t.blob] = fb::readBlob(transaction, t.id);
}

} // namespace qir
