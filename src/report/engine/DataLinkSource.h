#pragma once

#include "report/template/ReportDataSource.h"

namespace qir::rs {
class DataLink;
class ResultSet;
} // namespace qir::rs

// The report's view of the result set behind a data link (the log report
// reads `cdsPesq` through `dsLog`). Texts arrive as the connection's
// Windows-1252 bytes: short texts are decoded here, text blobs are handed on
// as bytes for the memo to decode.
namespace qir::report {

class DataLinkSource : public ReportDataSource {
public:
    // Reading a pending text fetches those of this many rows from the
    // current one on (ResultSet::loadTexts); the report reads them next.
    static constexpr int kTextReadAhead = 512;

    // The link is not owned and must outlive this object. `textReadAhead`
    // 0 reads each text alone, when its row is read.
    explicit DataLinkSource(rs::DataLink& link, int textReadAhead = kTextReadAhead);

    bool active() const override;
    void open() override;
    void close() override;
    void first() override;
    void next() override;
    void prior() override;
    bool eof() const override;
    int recordCount() const override;
    QStringList fieldNames() const override;
    FieldKind fieldKind(const QString& field) const override;
    QVariant value(const QString& field) override;
    QString displayText(const QString& field) override;

private:
    // The set behind the link; throws when the link has none.
    rs::ResultSet& set() const;

    rs::DataLink& link_;
    int textReadAhead_;
};

} // namespace qir::report
