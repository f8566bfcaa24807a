/*
 * Serves rows kept in vectors through the ResultProvider interface. provide() copies the non-blob
 * values into a fresh RowStore and leaves blob columns pending. fetchBlobs() later finds a row
 * again by comparing all its non-blob values. Counters record each fetch and release.
 */
#include "resultset/MemoryProvider.h"

#include "core/Error.h"

#include <stdexcept>

namespace qir::rs {

void appendValue(RowStore& rows, int column, const FieldValue& value) {
    if (isNull(value)) {
        rows.appendNull(column);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rows.appendDouble(column, *d);
    } else if (const auto* day = std::get_if<DayNumber>(&value)) {
        rows.appendDate(column, *day);
    } else if (const auto* time = std::get_if<TimeOfDay>(&value)) {
        rows.appendTime(column, *time);
    } else {
        rows.appendText(column, std::get<QByteArray>(value));
    }
}

MemoryProvider::MemoryProvider(std::vector<FieldDescription> fields,
                               std::vector<std::vector<FieldValue>> rows,
                               std::vector<TableProperty> properties)
    : fields_(std::move(fields)), rows_(std::move(rows)), properties_(std::move(properties)) {}

void MemoryProvider::provide(ResultPacket& packet) {
    // Checked before the packet is touched, so a failing open delivers nothing.
    if (!openError_.isEmpty())
        throw Error(openError_);
    packet.rows = RowStore(fields_);
    packet.rows.reserve(static_cast<qsizetype>(rows_.size()));
    for (const auto& row : rows_) {
        if (row.size() != fields_.size())
            throw std::logic_error("MemoryProvider: row with the wrong number of values");
        for (int c = 0; c < static_cast<int>(fields_.size()); ++c) {
            // Blob columns get no value, so the store keeps them pending until fetchBlobs() is
            // asked.
            if (!fields_[c].isBlob())
                appendValue(packet.rows, c, row[c]);
        }
        packet.rows.endRow();
    }
    packet.rows.finishLoading();
    packet.properties = properties_;
}

std::vector<std::optional<QByteArray>>
MemoryProvider::fetchBlobs(const std::vector<FieldValue>& row) {
    // Counted before the search, so a fetch that ends in the not-found error is counted too.
    ++blobFetches_;
    for (const auto& candidate : rows_) {
        bool same = true;
        for (std::size_t c = 0; c < fields_.size() && same; ++c) {
            if (!fields_[c].isBlob())
                same = candidate[c] == row[c];
        }
        if (!same)
            continue;
        std::vector<std::optional<QByteArray>> blobs;
        for (std::size_t c = 0; c < fields_.size(); ++c) {
            if (!fields_[c].isBlob())
                continue;
            if (isNull(candidate[c]))
                blobs.emplace_back(std::nullopt);
            else
                blobs.emplace_back(std::get<QByteArray>(candidate[c]));
        }
        return blobs;
    }
    throw Error(QStringLiteral("Record not found or changed by another user"));
}

} // namespace qir::rs
