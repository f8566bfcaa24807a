#pragma once

#include <QByteArray>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

namespace qir::index {

// One log entry on its way into the index: the text as the log holds it
// (Windows-1252 bytes).
struct IndexEntry {
    double id = 0;
    qint64 version = 0;
    QByteArray text;
};

// Batches of entries from the thread reading the log to the thread writing
// the index, so that the server's reading and the tokenizing overlap. At
// most a few batches wait: memory stays small whatever the log's size.
class EntryPipe {
public:
    using Batch = std::vector<IndexEntry>;

    // Reader side. False when the writer gave up: stop reading.
    bool put(Batch batch);
    // Reader side: no more batches; `failure` is the reading's, if any.
    void finish(std::exception_ptr failure = nullptr);

    // Writer side: the next batch, or false at the end.
    bool take(Batch& batch);
    // Writer side: stop the reader (the writer failed).
    void abandon();
    // The reader's failure, once take() returned false.
    std::exception_ptr readFailure() const { return failure_; }

private:
    static constexpr std::size_t kMaxWaiting = 8;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Batch> waiting_;
    bool finished_ = false;
    bool abandoned_ = false;
    std::exception_ptr failure_;
};

} // namespace qir::index
