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
    // also stamps the server's date and time, so it is switched off while
    // seeding a spread and switched on again afterwards (also after a
    // failure); the entries are numbered from GEN_LOG as the trigger would.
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
// Returns the number added.
qint64 seedLog(fb::Attachment& attachment, const SeedOptions& options);

} // namespace qir
