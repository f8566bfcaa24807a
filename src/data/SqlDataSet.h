#pragma once

#include "data/fb/Column.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <variant>
#include <vector>

namespace qir {

class SqlConnection;
namespace fb {
class Cursor;
class PreparedStatement;
} // namespace fb

// A statement component on a connection: command text with named
// parameters (":NAME"), opened as a forward-only dataset whose first row is
// current right after Open, or run as a statement without rows. Text blobs
// are read whole. Errors of the component itself carry its name in front
// ("sqlAux: ..."); the server's errors pass unchanged.
class SqlDataSet {
public:
    explicit SqlDataSet(QString name);
    ~SqlDataSet();
    SqlDataSet(const SqlDataSet&) = delete;
    SqlDataSet& operator=(const SqlDataSet&) = delete;

    const QString& Name() const { return name_; }
    SqlConnection* SQLConnection = nullptr;

    // Setting the text closes the dataset.
    const QString& CommandText() const { return commandText_; }
    void setCommandText(const QString& text);

    // Parameter values, kept until set again. Texts are Windows-1252 bytes.
    struct Null {};
    using ParamValue = std::variant<Null, QByteArray, double, qint64>;
    void setParam(const QString& name, ParamValue value);
    void setParamText(const QString& name, const QString& text);

    // Opens the connection first when it is closed.
    void Open();
    void Close();
    bool Active() const { return cursor_ != nullptr; }
    // Runs the command as a statement without rows, committed at once.
    void ExecSQL();

    bool Eof() const;
    void Next();
    int FieldCount() const;
    const std::vector<fb::Column>& columns() const;
    // The current row's value as text (null as empty; text blobs whole).
    QString fieldText(int index) const;
    QString fieldText(const QString& fieldName) const;
    bool fieldIsNull(int index) const;

    // The open cursor, for a provider that reads the rows itself; the
    // current row is the one Open or Next moved to.
    fb::Cursor& cursor() const;

private:
    struct Param {
        QString name;
        ParamValue value;
    };
    [[noreturn]] void fail(const QString& message) const;
    std::unique_ptr<fb::PreparedStatement> prepare() const;
    void requireOpen() const;

    QString name_;
    QString commandText_;
    std::vector<Param> params_;
    std::unique_ptr<fb::Cursor> cursor_;
    bool eof_ = true;
    bool openedConnection_ = false;
};

} // namespace qir
