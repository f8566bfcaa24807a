#pragma once

#include <QDate>
#include <functional>

namespace qir {

namespace fb {
class Attachment;
}

struct SeedOptions {
    qint64 count = 0;
    // Date the entries from `firstDay` to `lastDay`. The numbering trigger
    // stays on (it numbers and stamps every entry); each entry's date and
    // time are set right after its insert, in the same transaction.
    bool spreadDates = true;
    QDate firstDay = QDate::currentDate().addYears(-3);
    QDate lastDay = QDate::currentDate();
    quint32 randomSeed = 2016;
    int batchSize = 10000; // inserts per transaction
    std::function<void(qint64 done)> progress;
};

// Adds `options.count` synthetic entries (SyntheticLog) to the log database
// of `attachment`, in batches, each in one transaction. Without a date
// spread every entry goes through the suite's insert statement unchanged.
// A numbering trigger found switched off is switched on first. Returns the
// number added.
qint64 seedLog(fb::Attachment& attachment, const SeedOptions& options);

} // namespace qir
