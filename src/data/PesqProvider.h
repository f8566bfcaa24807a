#pragma once

#include "data/ContentCandidates.h"
#include "resultset/ResultProvider.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace qir {

namespace fb {
class Attachment;
class PreparedStatement;
class Transaction;
struct Column;
} // namespace fb

// The provider `dspPesq`: moves the rows of the search statement into the
// result set, and fetches a row's log text when the result set asks.
//
// Open runs the statement once on the log connection and copies every row's
// short columns; text blobs stay behind (fetched on demand). The table
// properties are DEFAULT_ORDER (the statement's ORDER BY), PRIMARY_KEY and
// UNIQUE_KEY (the index metadata of the table after FROM) and LCID (the
// connection's LocaleCode read as hexadecimal).
//
// A row's texts are fetched by a statement on the table after FROM that
// names every other column: equal to the row's value (a time within the
// millisecond the row holds, since the server keeps finer times), or IS NULL
// where the row holds null. It is prepared once per open result set (and null
// pattern) and re-executed with the row's values as parameters, because the
// report reads every row's text and a prepare per row would double the
// round trips.
//
// When the source has a content index and the statement a content
// condition, the index names the candidate entries first; the statement
// then runs restricted to them ("AND (ID IN (...))", as many runs as the
// server's list limit needs, in ascending ID order), so the rows and their
// order are those of the plain statement.
class PesqProvider : public rs::ResultProvider {
public:
    // Where the provider finds its statement and connection when asked; the
    // data module hands in its own `sqlPesq` and `BDLog`.
    struct Source {
        Source(std::function<fb::Attachment&()> connection_, std::function<QString()> commandText_,
               std::function<QString()> localeCode_, std::function<void()> connectionLost_ = {},
               std::function<ContentCandidates*()> contentIndex_ = {})
            : connection(std::move(connection_)), commandText(std::move(commandText_)),
              localeCode(std::move(localeCode_)), connectionLost(std::move(connectionLost_)),
              contentIndex(std::move(contentIndex_)) {}

        // The open log connection (the caller's error when it is closed).
        std::function<fb::Attachment&()> connection;
        // The search statement's text.
        std::function<QString()> commandText;
        // The connection's LocaleCode parameter, e.g. "0000".
        std::function<QString()> localeCode;
        // Told when a call failed because the connection is gone, after the
        // provider let go of everything it held on it (may be empty).
        std::function<void()> connectionLost;
        // The content index to narrow content searches with; none (or a
        // null one) runs every statement as it stands.
        std::function<ContentCandidates*()> contentIndex;
    };

    // Most values the server takes in one IN list.
    static constexpr int kIdsPerStatement = 1500;

    explicit PesqProvider(Source source);
    ~PesqProvider() override;

    void provide(rs::ResultPacket& packet) override;
    // Stops between rows, or breaks off the server's work through the
    // client's cancel call, when `control` asks to stop.
    void provideAside(rs::ResultPacket& packet, rs::LoadControl& control) override;
    std::vector<std::optional<QByteArray>>
    fetchBlobs(const std::vector<rs::FieldValue>& row) override;
    // Many rows per round trip, found by the table's one-column primary key
    // (BlobBatchReader); a set without such a key gets nothing this way.
    std::vector<std::optional<RowBlobs>>
    fetchBlobsOfRows(const std::vector<std::vector<rs::FieldValue>>& rows) override;
    void release() override;

private:
    struct OpenSet;

    static rs::FieldDescription describe(const fb::Column& column);
    std::vector<rs::TableProperty> tableProperties(fb::Attachment& connection, const QString& sql,
                                                   const std::vector<fb::Column>& columns) const;
    fb::PreparedStatement& blobStatement(const std::vector<rs::FieldValue>& row);
    // Builds the new open set aside; `open_` takes it only once every row
    // is in. `control` may be null.
    void provideRows(rs::ResultPacket& packet, rs::LoadControl* control);
    // The candidates of the statement's content condition, or none when the
    // statement runs as it stands.
    std::optional<std::vector<double>> contentCandidates(fb::Attachment& connection,
                                                         const QString& sql) const;
    std::vector<std::optional<QByteArray>> fetchRowBlobs(const std::vector<rs::FieldValue>& row);
    // The read-only transaction the texts are read in, begun on first use
    // and again after a reconnect (which also drops the statements).
    fb::Transaction& textTransaction();
    // Forgets the statements prepared on a connection that is gone and tells
    // the source, so that the next call connects afresh.
    void dropLostConnection();

    Source source_;
    std::unique_ptr<OpenSet> open_;
};

} // namespace qir
