#include "data/PesqProvider.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "data/BlobBatchReader.h"
#include "data/SelectStatementText.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "data/fb/Statement.h"
#include "search/ContentNarrowing.h"
#include "search/StatementConditions.h"

namespace qir {
namespace {

QString quoted(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Column numbers from 1, as a property value: "1" or "1 3".
QByteArray numberList(const std::vector<int>& numbers) {
    QByteArray list;
    for (const int n : numbers) {
        if (!list.isEmpty())
            list += ' ';
        list += QByteArray::number(n);
    }
    return list;
}

// The result column (from 1) holding `field` of `table`, or 0.
int columnNumberOf(const std::vector<fb::Column>& columns, const QString& table,
                   const QString& field) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].relation == table && columns[i].name == field)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Lists of key columns by index, in key order. `sql` returns index name and
// field name per key segment, grouped by index. An index some of whose
// columns the result lacks is left out: the set could not honour it.
std::vector<std::vector<int>> keyColumns(fb::Attachment& connection, const QString& sql,
                                         const QString& table,
                                         const std::vector<fb::Column>& columns) {
    std::unique_ptr<fb::PreparedStatement> statement = connection.prepare(sql);
    statement->setText(0, cp1252::fromUnicode(table));
    std::unique_ptr<fb::Cursor> cursor = fb::PreparedStatement::open(std::move(statement));
    std::vector<std::vector<int>> keys;
    QByteArray currentIndex;
    bool complete = false;
    while (cursor->fetch()) {
        // System names are CHAR: blank-padded.
        const QByteArray index = cursor->textBytes(0).trimmed();
        const QString field = cp1252::toUnicode(cursor->textBytes(1).trimmed());
        if (keys.empty() || index != currentIndex) {
            if (!keys.empty() && !complete)
                keys.pop_back();
            keys.emplace_back();
            currentIndex = index;
            complete = true;
        }
        const int number = columnNumberOf(columns, table, field);
        complete = complete && number != 0;
        keys.back().push_back(number);
    }
    if (!keys.empty() && !complete)
        keys.pop_back();
    return keys;
}

constexpr char kPrimaryKeySql[] =
    "SELECT S.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
    "WHERE C.RDB$RELATION_NAME = ? AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
    "ORDER BY S.RDB$FIELD_POSITION";

// Every unique index, the primary key's own included, in the order of their
// names.
constexpr char kUniqueIndexSql[] =
    "SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDICES I "
    "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
    "WHERE I.RDB$RELATION_NAME = ? AND I.RDB$UNIQUE_FLAG = 1 "
    "AND (I.RDB$INDEX_INACTIVE IS NULL OR I.RDB$INDEX_INACTIVE = 0) "
    "ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION";

} // namespace

// What lives as long as one open result set: the columns and the per-row
// text statements, one per pattern of null values in the row.
struct PesqProvider::OpenSet {
    std::vector<fb::Column> columns;
    QString table;
    std::map<std::vector<bool>, std::unique_ptr<fb::PreparedStatement>> blobStatements;
    // The result column of the table's one-column primary key, or -1: then
    // the texts are read one row at a time only.
    int keyColumn = -1;
    std::unique_ptr<BlobBatchReader> batchReader;
    // The texts are read in one read-only read-committed transaction kept
    // while the set is open: each read sees the latest committed row, and a
    // report that reads every text does not start and end a transaction
    // per row. Read-only read-committed transactions hold back no garbage
    // collection on the server.
    std::unique_ptr<fb::Transaction> textTransaction;
};

PesqProvider::PesqProvider(Source source) : source_(std::move(source)) {}

PesqProvider::~PesqProvider() = default;

rs::FieldDescription PesqProvider::describe(const fb::Column& column) {
    rs::FieldDescription f;
    f.name = column.alias.isEmpty() ? column.name : column.alias;
    f.required = !column.nullable;
    switch (column.type) {
    case fb::ColumnType::Double:
        f.kind = rs::FieldKind::Double;
        break;
    case fb::ColumnType::Date:
        f.kind = rs::FieldKind::Date;
        break;
    case fb::ColumnType::Time:
        f.kind = rs::FieldKind::Time;
        break;
    case fb::ColumnType::Text:
        f.kind = rs::FieldKind::Text;
        f.width = column.width;
        break;
    case fb::ColumnType::Blob:
        if (column.isTextBlob()) {
            f.kind = rs::FieldKind::TextBlob;
            break;
        }
        [[fallthrough]];
    default:
        throw Error(
            QStringLiteral("Field '%1' is of a type the result set cannot hold").arg(f.name));
    }
    return f;
}

std::vector<rs::TableProperty>
PesqProvider::tableProperties(fb::Attachment& connection, const QString& sql,
                              const std::vector<fb::Column>& columns) const {
    const SelectStatementText text = readSelectStatement(sql);
    std::vector<rs::TableProperty> properties;

    std::vector<int> order;
    for (const QString& item : text.orderBy) {
        bool isNumber = false;
        const int position = item.toInt(&isNumber);
        int number = 0;
        if (isNumber) {
            number = position >= 1 && position <= static_cast<int>(columns.size()) ? position : 0;
        } else {
            for (std::size_t i = 0; i < columns.size() && number == 0; ++i) {
                const QString resultName =
                    columns[i].alias.isEmpty() ? columns[i].name : columns[i].alias;
                if (resultName == item || columns[i].name == item)
                    number = static_cast<int>(i) + 1;
            }
        }
        if (number == 0) { // an expression: the order cannot be told by columns
            order.clear();
            break;
        }
        order.push_back(number);
    }
    if (!order.empty())
        properties.push_back({"DEFAULT_ORDER", numberList(order)});

    if (!text.table.isEmpty()) {
        const auto primary =
            keyColumns(connection, QString::fromLatin1(kPrimaryKeySql), text.table, columns);
        if (!primary.empty())
            properties.push_back({"PRIMARY_KEY", numberList(primary.front())});
        std::vector<int> unique;
        for (const auto& index :
             keyColumns(connection, QString::fromLatin1(kUniqueIndexSql), text.table, columns))
            unique.insert(unique.end(), index.begin(), index.end());
        if (!unique.empty())
            properties.push_back({"UNIQUE_KEY", numberList(unique)});
    }

    bool ok = false;
    const uint lcid = source_.localeCode().trimmed().toUInt(&ok, 16);
    properties.push_back({"LCID", QByteArray::number(ok ? lcid : 0)});
    return properties;
}

void PesqProvider::provide(rs::ResultPacket& packet) {
    release();
    try {
        provideRows(packet, nullptr);
    } catch (const fb::DatabaseError& e) {
        if (e.isConnectionLost())
            dropLostConnection();
        throw;
    }
}

void PesqProvider::provideAside(rs::ResultPacket& packet, rs::LoadControl& control) {
    try {
        control.throwIfCancelled();
        provideRows(packet, &control);
    } catch (const fb::DatabaseError& e) {
        if (e.isConnectionLost())
            dropLostConnection();
        else if (e.gdsCode() == isc_cancelled && control.cancelRequested())
            throw rs::LoadCancelled{};
        throw;
    }
}

std::optional<std::vector<double>> PesqProvider::contentCandidates(fb::Attachment& connection,
                                                                   const QString& sql) const {
    ContentCandidates* index = source_.contentIndex ? source_.contentIndex() : nullptr;
    if (!index)
        return std::nullopt;
    const std::optional<QString> pattern = search::contentPattern(sql);
    if (!pattern)
        return std::nullopt;
    return index->candidates(connection, *pattern);
}

namespace {

// Rows between two looks at the load's control: a few milliseconds of
// fetching, so a request to stop is seen at once and the count stays
// current, while the fetch itself pays next to nothing for it.
constexpr qsizetype kRowsPerLook = 256;

// Copies the short columns of every row `cursor` opens with into `rows`.
// With a control, its request to stop breaks off the server's work as well
// as the loop: the cursor and its transaction end as the call unwinds.
void appendRows(const std::function<std::unique_ptr<fb::Cursor>()>& openCursor,
                fb::Attachment& connection, const std::vector<rs::FieldDescription>& fields,
                rs::RowStore& rows, rs::LoadControl* control) {
    std::unique_ptr<fb::Cursor> cursor;
    // Ended before the cursor: a cancel request the server has not met yet
    // must not fail the cursor's own close.
    rs::LoadInterruption interruption(
        control, [&connection] { connection.cancelOperation(); },
        [&connection] { connection.clearCancellation(); });
    if (control)
        control->throwIfCancelled();
    cursor = openCursor();
    const int count = static_cast<int>(fields.size());
    qsizetype nextLook = rows.rowCount() + kRowsPerLook;
    while (cursor->fetch()) {
        for (int c = 0; c < count; ++c) {
            const rs::FieldKind kind = fields[c].kind;
            if (kind == rs::FieldKind::TextBlob)
                continue;
            if (cursor->isNull(c)) {
                rows.appendNull(c);
                continue;
            }
            switch (kind) {
            case rs::FieldKind::Double:
                rows.appendDouble(c, cursor->toDouble(c));
                break;
            case rs::FieldKind::Date:
                rows.appendDate(c, rs::dayNumberFromJulianDay(cursor->dayNumber(c)));
                break;
            case rs::FieldKind::Time:
                rows.appendTime(c, rs::TimeOfDay{static_cast<std::uint32_t>(cursor->msecs(c))});
                break;
            case rs::FieldKind::Text:
                rows.appendText(c, cursor->textView(c));
                break;
            case rs::FieldKind::TextBlob:
                break;
            }
        }
        rows.endRow();
        if (control && rows.rowCount() >= nextLook) {
            nextLook = rows.rowCount() + kRowsPerLook;
            control->setRowsLoaded(rows.rowCount());
            control->throwIfCancelled();
        }
    }
    if (control)
        control->setRowsLoaded(rows.rowCount());
    interruption.end();
    cursor->close();
}

} // namespace

void PesqProvider::provideRows(rs::ResultPacket& packet, rs::LoadControl* control) {
    fb::Attachment& connection = source_.connection();
    const QString sql = source_.commandText();
    const std::optional<std::vector<double>> candidates = contentCandidates(connection, sql);

    // The restricted statement takes the candidates as parameters, so that
    // it is prepared once however many runs the list needs; the last run
    // repeats its last value to fill the list.
    const int listSize =
        candidates ? std::min<int>(kIdsPerStatement, std::max<int>(1, int(candidates->size()))) : 0;
    // A search without candidates reads its entries in the order the server
    // stores them, which for a log that only grows is the order of their
    // IDs: the server then reads the table's pages one after the other
    // instead of walking the primary key and fetching every entry through
    // it. Should they come in another order, the result set puts them in
    // the statement's (DEFAULT_ORDER, read from `sql`).
    const QString runSql =
        candidates ? search::withIdCondition(sql, QStringList(listSize, QStringLiteral("?")))
                   : search::inStorageOrder(sql).value_or(sql);

    auto open = std::make_unique<OpenSet>();
    std::unique_ptr<fb::PreparedStatement> statement = connection.prepare(runSql);
    open->columns = statement->columns();
    std::vector<rs::FieldDescription> fields;
    for (const fb::Column& c : open->columns)
        fields.push_back(describe(c));
    packet.properties = tableProperties(connection, sql, open->columns);
    open->table = readSelectStatement(sql).table;

    packet.rows = rs::RowStore(fields);
    if (!candidates) {
        appendRows([&] { return fb::PreparedStatement::open(std::move(statement)); }, connection,
                   fields, packet.rows, control);
    } else {
        const std::vector<double>& ids = *candidates;
        for (std::size_t first = 0; first < ids.size(); first += std::size_t(listSize)) {
            for (int i = 0; i < listSize; ++i)
                statement->setDouble(i, ids[std::min(first + std::size_t(i), ids.size() - 1)]);
            appendRows([&] { return statement->open(); }, connection, fields, packet.rows, control);
        }
    }
    packet.rows.finishLoading();
    for (const rs::TableProperty& p : packet.properties) {
        bool isNumber = false;
        const int number = p.value.toInt(&isNumber);
        if (p.name == "PRIMARY_KEY" && isNumber && number >= 1 &&
            number <= static_cast<int>(open->columns.size()) &&
            !open->columns[number - 1].isTextBlob())
            open->keyColumn = number - 1;
    }
    open_ = std::move(open);
}

fb::PreparedStatement& PesqProvider::blobStatement(const std::vector<rs::FieldValue>& row) {
    std::vector<bool> nulls;
    for (std::size_t c = 0; c < open_->columns.size(); ++c)
        nulls.push_back(!open_->columns[c].isTextBlob() && rs::isNull(row[c]));
    std::unique_ptr<fb::PreparedStatement>& statement = open_->blobStatements[nulls];
    if (statement)
        return *statement;

    QStringList blobs, conditions;
    for (std::size_t c = 0; c < open_->columns.size(); ++c) {
        const QString name = quoted(open_->columns[c].name);
        if (open_->columns[c].isTextBlob())
            blobs << name;
        else if (nulls[c])
            conditions << name + QLatin1String(" IS NULL");
        else if (open_->columns[c].type == fb::ColumnType::Time)
            // The server keeps a time to 1/10,000 s, the row to the
            // millisecond: every time within that millisecond is the row's.
            conditions << name + QLatin1String(" BETWEEN ? AND ?");
        else
            conditions << name + QLatin1String(" = ?");
    }
    QString sql = QLatin1String("SELECT ") + blobs.join(QLatin1String(", ")) +
                  QLatin1String(" FROM ") + quoted(open_->table);
    if (!conditions.isEmpty())
        sql += QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
    statement = source_.connection().prepare(sql);
    return *statement;
}

std::vector<std::optional<QByteArray>>
PesqProvider::fetchBlobs(const std::vector<rs::FieldValue>& row) {
    if (!open_)
        throw Error(QStringLiteral("Record not found or changed by another user"));
    try {
        return fetchRowBlobs(row);
    } catch (const fb::DatabaseError& e) {
        if (e.isConnectionLost())
            dropLostConnection();
        throw;
    }
}

void PesqProvider::dropLostConnection() {
    // The rows already copied stay valid; only the statements die with the
    // attachment. They are prepared again on the next connection, where the
    // row's values still find its text.
    if (open_) {
        open_->textTransaction.reset();
        open_->blobStatements.clear();
        open_->batchReader.reset();
    }
    if (source_.connectionLost)
        source_.connectionLost();
}

fb::Transaction& PesqProvider::textTransaction() {
    const fb::ConnectionPtr& connection = source_.connection().connection();
    if (open_->textTransaction &&
        (open_->textTransaction->connection() != connection || !open_->textTransaction->active())) {
        // Connected again since the last read (or the transaction went with
        // a closed attachment): what was prepared belongs to the old one.
        open_->textTransaction.reset();
        open_->blobStatements.clear();
        open_->batchReader.reset();
    }
    if (!open_->textTransaction)
        open_->textTransaction =
            std::make_unique<fb::Transaction>(connection, fb::Transaction::Access::ReadOnly);
    return *open_->textTransaction;
}

std::vector<std::optional<rs::ResultProvider::RowBlobs>>
PesqProvider::fetchBlobsOfRows(const std::vector<std::vector<rs::FieldValue>>& rows) {
    if (!open_ || open_->keyColumn < 0)
        return ResultProvider::fetchBlobsOfRows(rows);
    try {
        fb::Transaction& transaction = textTransaction();
        if (!open_->batchReader)
            open_->batchReader = std::make_unique<BlobBatchReader>(
                source_.connection(), open_->columns, open_->table, open_->keyColumn);
        return open_->batchReader->read(transaction, rows);
    } catch (const fb::DatabaseError& e) {
        if (e.isConnectionLost())
            dropLostConnection();
        throw;
    }
}

std::vector<std::optional<QByteArray>>
PesqProvider::fetchRowBlobs(const std::vector<rs::FieldValue>& row) {
    fb::Transaction& transaction = textTransaction();
    fb::PreparedStatement& statement = blobStatement(row);
    int parameter = 0;
    for (std::size_t c = 0; c < open_->columns.size(); ++c) {
        const rs::FieldValue& v = row[c];
        if (open_->columns[c].isTextBlob() || rs::isNull(v))
            continue;
        if (const auto* time = std::get_if<rs::TimeOfDay>(&v)) {
            statement.setTimeTicks(parameter++, time->ms * 10);
            statement.setTimeTicks(parameter++, time->ms * 10 + 9);
            continue;
        }
        bindFieldValue(statement, parameter++, v);
    }
    std::unique_ptr<fb::Cursor> cursor = statement.open(transaction);
    if (!cursor->fetch())
        throw Error(QStringLiteral("Record not found or changed by another user"));
    std::vector<std::optional<QByteArray>> texts;
    for (int c = 0; c < cursor->columnCount(); ++c) {
        if (cursor->isNull(c))
            texts.emplace_back(std::nullopt);
        else
            texts.emplace_back(cursor->readBlob(c));
    }
    cursor->close();
    return texts;
}

void PesqProvider::release() {
    open_.reset();
}

} // namespace qir
