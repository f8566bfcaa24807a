#pragma once

#include "report/template/ReportDataSource.h"

#include <QDate>
#include <QTime>
#include <vector>

// Made-up log entries for a preview when no log database is at hand: the
// log's fields (ID, DATA, HORA, USUARIO, ACAO, TABELA, MODULO, LOG) over a
// few users, so grouping by user shows groups.
namespace qir::designer {

class SampleLogSource final : public report::ReportDataSource {
public:
    explicit SampleLogSource(int count = 30);

    bool active() const override { return open_; }
    void open() override { open_ = true; }
    void close() override { open_ = false; }
    void first() override { row_ = 0; }
    void next() override { ++row_; }
    void prior() override { row_ = std::max(0, row_ - 1); }
    bool eof() const override { return row_ >= int(rows_.size()); }
    int recordCount() const override { return int(rows_.size()); }
    QStringList fieldNames() const override;
    report::FieldKind fieldKind(const QString& field) const override;
    QVariant value(const QString& field) override;
    QString displayText(const QString& field) override;

private:
    struct Row {
        int id;
        QDate date;
        QTime time;
        QString user, action, table, module, log;
    };
    std::vector<Row> rows_;
    int row_ = 0;
    bool open_ = false;
};

} // namespace qir::designer
