#pragma once

#include "report/ReportDataSource.h"

// The search's result set as the report engine reads it: the report walks
// the rows in the set's presented order (a sort chosen in the grid
// included) and closing it closes the result set, so every view on the set
// empties.
namespace qir::rs {
class ResultSet;
}

namespace qir::preview {

class ResultSetReportSource final : public report::ReportDataSource {
public:
    explicit ResultSetReportSource(rs::ResultSet& set) : set_(set) {}

    bool active() const override;
    void open() override;
    void close() override;
    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    int recordCount() const override;
    QStringList fieldNames() const override;
    report::FieldKind fieldKind(const QString& field) const override;
    QVariant value(const QString& field) override;
    QString displayText(const QString& field) override;

private:
    rs::ResultSet& set_;
};

} // namespace qir::preview
