#pragma once

#include "resultset/ResultProvider.h"

#include <QString>

namespace qir::rs {

// A provider over rows held in memory: the in-process table a result set can
// be opened on without a database (tools, tests of the views that hang on a
// result set). It behaves like the database provider: rows come in the order
// given, blobs are found again by every other value, and a row that is gone
// gives "Record not found or changed by another user".
class MemoryProvider : public ResultProvider {
public:
    // `rows` hold one value per field, blobs included (a blob value is a text
    // or null).
    MemoryProvider(std::vector<FieldDescription> fields, std::vector<std::vector<FieldValue>> rows,
                   std::vector<TableProperty> properties = {});

    // The table as it stands now; changes show in the next open and fetch.
    std::vector<std::vector<FieldValue>>& table() { return rows_; }

    // Makes every later open fail with `message` (empty: opens succeed again).
    void setOpenError(const QString& message) { openError_ = message; }

    // How many times fetchBlobs() and release() were called.
    int blobFetches() const { return blobFetches_; }
    int releases() const { return releases_; }

    void provide(ResultPacket& packet) override;
    std::vector<std::optional<QByteArray>> fetchBlobs(const std::vector<FieldValue>& row) override;
    void release() override { ++releases_; }

private:
    std::vector<FieldDescription> fields_;
    std::vector<std::vector<FieldValue>> rows_;
    std::vector<TableProperty> properties_;
    QString openError_;
    int blobFetches_ = 0;
    int releases_ = 0;
};

// Appends `value` to column `column` of the row being loaded; a value of the
// wrong kind for the column is a programming error.
void appendValue(RowStore& rows, int column, const FieldValue& value);

} // namespace qir::rs
