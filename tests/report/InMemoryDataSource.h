#pragma once

#include "report/template/ReportDataSource.h"

#include <QDate>
#include <QTime>
#include <optional>
#include <vector>

namespace qir::test {

// Rows held in memory behind the report's data-source interface, counting
// what the report does with them.
class InMemoryDataSource : public report::ReportDataSource {
public:
    struct Field {
        QString name;
        report::FieldKind kind;
    };

    InMemoryDataSource(std::vector<Field> fields, std::vector<std::vector<QVariant>> rows);

    bool active() const override { return active_; }
    void open() override;
    void close() override;
    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    int recordCount() const override { return static_cast<int>(rows_.size()); }
    QStringList fieldNames() const override;
    report::FieldKind fieldKind(const QString& field) const override;
    QVariant value(const QString& field) override;
    QString displayText(const QString& field) override;

    // Reading `field` of row `row` (0-based) throws with `message`.
    void failReading(int row, const QString& field, const QString& message);

    int opens = 0;
    int closes = 0;
    int blobReads = 0;

private:
    int column(const QString& field) const;

    std::vector<Field> fields_;
    std::vector<std::vector<QVariant>> rows_;
    bool active_ = true;
    int current_ = 0;
    bool eof_ = false;
    std::optional<std::pair<int, QString>> failAt_;
    QString failMessage_;
};

// A row of the audit log as the result set delivers it.
struct LogRow {
    double id = 0;
    QDate data;
    QTime hora;
    QString usuario;
    QString acao;
    QString tabela;
    QString modulo;
    QVariant log; // QByteArray (Windows-1252) or null
};

std::unique_ptr<InMemoryDataSource> makeLogSource(const std::vector<LogRow>& rows);

// A log text of `lines` short lines (each one line when printed).
QByteArray linesText(int lines);
// `count` entries with one-line log texts, ids from 1.
std::vector<LogRow> oneLineEntries(int count);

} // namespace qir::test
