/*
 * Runs a connection's statement with named parameters, either as a forward-only cursor held from
 * Open to Close or, through ExecSQL, without rows. prepare turns :NAME markers into positions and
 * binds the stored values by case-insensitive name. Open, Next and the field readers share cursor_
 * and eof_, where eof_ records that the last fetch found no row. A connection is closed again only
 * when this dataset opened it and it does not keep itself open.
 */
#include "data/SqlDataSet.h"

#include "core/Error.h"
#include "core/Windows1252.h"
#include "data/SqlConnection.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/NamedParameters.h"
#include "data/fb/Statement.h"

#include <algorithm>

namespace qir {

SqlDataSet::SqlDataSet(QString name) : name_(std::move(name)) {}

// Releases only the cursor; the connection is left as it is, even when this dataset opened it.
SqlDataSet::~SqlDataSet() {
    cursor_.reset();
}

void SqlDataSet::fail(const QString& message) const {
    throw Error(name_ + QStringLiteral(": ") + message);
}

void SqlDataSet::setCommandText(const QString& text) {
    // Closing first means a cursor never outlives the text it was opened from.
    Close();
    commandText_ = text;
}

void SqlDataSet::setParam(const QString& name, ParamValue value) {
    for (Param& p : params_) {
        // Case-insensitive, so a value set as "ID" is replaced by one set as "id"; new names are
        // appended in the order they are first set.
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = std::move(value);
            return;
        }
    }
    params_.push_back({name, std::move(value)});
}

void SqlDataSet::setParamText(const QString& name, const QString& text) {
    setParam(name, ParamValue(cp1252::fromUnicode(text)));
}

namespace {

void bind(fb::PreparedStatement& statement, int index, const SqlDataSet::ParamValue& value) {
    // Null is the remaining alternative and binds as SQL null.
    if (const auto* text = std::get_if<QByteArray>(&value))
        statement.setText(index, *text);
    else if (const auto* number = std::get_if<double>(&value))
        statement.setDouble(index, *number);
    else if (const auto* integer = std::get_if<qint64>(&value))
        statement.setInt64(index, *integer);
    else
        statement.setNull(index);
}

} // namespace

std::unique_ptr<fb::PreparedStatement> SqlDataSet::prepare() const {
    // sql.names[i] is the parameter name for position i of the rewritten text.
    const fb::PositionalSql sql = fb::toPositional(commandText_);
    auto statement = SQLConnection->attachment().prepare(sql.sql);
    for (int i = 0; i < sql.names.size(); ++i) {
        const auto found = std::find_if(params_.begin(), params_.end(), [&](const Param& p) {
            return p.name.compare(sql.names[i], Qt::CaseInsensitive) == 0;
        });
        // Every marker needs a value; the prepared statement is released as the exception unwinds.
        if (found == params_.end())
            fail(QStringLiteral("No value for parameter '%1'").arg(sql.names[i]));
        bind(*statement, i, found->value);
    }
    return statement;
}

void SqlDataSet::Open() {
    if (Active())
        return;
    if (!SQLConnection)
        fail(QStringLiteral("Missing SQLConnection property"));
    if (commandText_.trimmed().isEmpty())
        fail(QStringLiteral("SQL query is empty"));
    // Remembered so that a failure closes only a connection this call opened and that does not
    // keep itself open.
    const bool wasOpen = SQLConnection->Connected();
    SQLConnection->Open();
    try {
        cursor_ = fb::PreparedStatement::open(prepare());
        // Fetches the first row so that it is current right after Open; an empty result leaves the
        // dataset open at Eof.
        eof_ = !cursor_->fetch();
    } catch (...) {
        // After any failure the dataset stays closed and the exception passes on unchanged.
        cursor_.reset();
        if (!wasOpen && !SQLConnection->KeepConnection)
            SQLConnection->Close();
        throw;
    }
    // Set only after success, for Close to decide about the connection.
    openedConnection_ = !wasOpen;
}

void SqlDataSet::Close() {
    if (!cursor_)
        return;
    cursor_.reset();
    eof_ = true;
    // A connection that does not stay open by itself closes with its last
    // dataset.
    if (openedConnection_ && SQLConnection && !SQLConnection->KeepConnection)
        SQLConnection->Close();
    openedConnection_ = false;
}

void SqlDataSet::ExecSQL() {
    if (!SQLConnection)
        fail(QStringLiteral("Missing SQLConnection property"));
    if (commandText_.trimmed().isEmpty())
        fail(QStringLiteral("SQL query is empty"));
    const bool wasOpen = SQLConnection->Connected();
    SQLConnection->Open();
    try {
        // The statement lives only for this call and is released after execute.
        prepare()->execute();
    } catch (...) {
        if (!wasOpen && !SQLConnection->KeepConnection)
            SQLConnection->Close();
        throw;
    }
    // The success path closes a connection that this call opened just as the failure path does.
    if (!wasOpen && !SQLConnection->KeepConnection)
        SQLConnection->Close();
}

void SqlDataSet::requireOpen() const {
    if (!cursor_)
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

bool SqlDataSet::Eof() const {
    // A closed dataset reads as Eof without throwing, unlike Next and the field readers.
    return !cursor_ || eof_;
}

void SqlDataSet::Next() {
    requireOpen();
    // Once at Eof, Next fetches no more.
    if (!eof_)
        eof_ = !cursor_->fetch();
}

int SqlDataSet::FieldCount() const {
    requireOpen();
    return cursor_->columnCount();
}

const std::vector<fb::Column>& SqlDataSet::columns() const {
    requireOpen();
    return cursor_->columns();
}

fb::Cursor& SqlDataSet::cursor() const {
    requireOpen();
    return *cursor_;
}

bool SqlDataSet::fieldIsNull(int index) const {
    requireOpen();
    // Past the last row every field reads as null.
    if (eof_)
        return true;
    return cursor_->isNull(index);
}

QString SqlDataSet::fieldText(int index) const {
    requireOpen();
    if (index < 0 || index >= cursor_->columnCount())
        fail(QStringLiteral("Field index out of range"));
    // Past the last row the fields read as empty.
    if (eof_)
        return {};
    return cursor_->text(index);
}

QString SqlDataSet::fieldText(const QString& fieldName) const {
    requireOpen();
    // columnIndex signals an unknown name with a negative index.
    const int index = cursor_->columnIndex(fieldName);
    if (index < 0)
        fail(QStringLiteral("Field '%1' not found").arg(fieldName));
    return fieldText(index);
}

} // namespace qir
