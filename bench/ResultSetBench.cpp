// The result set over a seeded log of 1,000,000 entries, each figure against
// a baseline measured in the same run:
//  - open of a search returning every row vs the binding's raw fetch of the
//    same statement (goal: ratio <= 1.2), and memory per held row (goal:
//    <= 2 x the bytes of its values + 48);
//  - the viewer's search, loaded aside on a thread of its own and watched
//    for a request to stop, vs open() of the same rows (goal: no measurable
//    difference), with memory per row both ways;
//  - sort by USUARIO, TABELA and DATA (goal: <= 1.5 s each), and the ordering
//    procedure vs std::sort over the same precomputed keys;
//  - log texts fetched per second through the provider vs reading them in
//    one cursor;
//  - XML export of 100,000 rows with loaded texts in MB/s vs writing the
//    Base64 of the same texts alone.
//
// Usage: qirlog_resultset_bench [ROWS]   (default 1000000). The log database
// /var/lib/qirlog/bench-resultset-ROWS.fdb is made and seeded on the first
// run and reused afterwards.
#include "SeededLog.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "resultset/DataPacketXml.h"
#include "resultset/LoadControl.h"
#include "resultset/ResultSet.h"
#include "resultset/SortKeys.h"
#include "resultset/SortProcedure.h"
#include "resultset/TextCollation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace qir;

// Processor time of this process: on a machine shared with other work the
// wall clock says more about the neighbours than about the code.
double cpuSeconds(const std::function<void()>& work) {
    const std::clock_t start = std::clock();
    work();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

// Best of `runs`: the machine is shared, the best run is the least disturbed.
double best(int runs, const std::function<void()>& work) {
    double b = 1e30;
    for (int i = 0; i < runs; ++i)
        b = std::min(b, seconds(work));
    return b;
}

qint64 heapInUse() {
#ifdef __GLIBC__
    return static_cast<qint64>(mallinfo2().uordblks);
#else
    return -1;
#endif
}

// What the binding alone costs: the same statement, every short column read.
double rawFetch(fb::Attachment& db, const QString& sql) {
    std::uint64_t checksum = 0;
    const double t = seconds([&] {
        auto cursor = db.openCursor(sql);
        while (cursor->fetch()) {
            checksum += static_cast<std::uint64_t>(cursor->toDouble(0));
            checksum += cursor->isNull(1) ? 0 : cursor->dayNumber(1);
            checksum += cursor->isNull(2) ? 0 : cursor->msecs(2);
            for (int c = 3; c < 7; ++c)
                checksum += cursor->isNull(c) ? 0 : cursor->textView(c).size();
        }
    });
    if (checksum == 42)
        std::puts("");
    return t;
}

void benchOpenAndSort(fb::Attachment& db, qint64 rows) {
    const QString sql = QStringLiteral("SELECT * FROM LOG WHERE ID <= %1 ORDER BY ID").arg(rows);
    PesqProvider dspPesq({[&]() -> fb::Attachment& { return db; }, [&] { return sql; },
                          [] { return QStringLiteral("0000"); }});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&dspPesq);

    std::puts("\n== open of a search returning every row ==");
    double raw = 1e30, open = 1e30;
    qint64 heapDelta = 0;
    for (int run = 0; run < 2; ++run) {
        raw = std::min(raw, rawFetch(db, sql));
        cdsPesq.close();
        const qint64 before = heapInUse();
        open = std::min(open, seconds([&] { cdsPesq.open(); }));
        heapDelta = heapInUse() - before;
    }
    const int n = cdsPesq.recordCount();
    std::printf("rows: %d\nraw binding fetch: %.3f s (%.0f rows/s)\nopen of cdsPesq:   %.3f s "
                "(%.0f rows/s)\nratio open / raw fetch: %.2f (goal <= 1.2)\n",
                n, raw, n / raw, open, n / open, open / raw);

    const rs::RowStore& store = cdsPesq.rows();
    double valueBytes = 0;
    for (qsizetype r = 0; r < store.rowCount(); ++r) {
        valueBytes += 8; // ID
        valueBytes += store.isNull(r, 1) ? 0 : 4;
        valueBytes += store.isNull(r, 2) ? 0 : 4;
        for (int c = 3; c < 7; ++c)
            valueBytes += store.isNull(r, c) ? 0 : store.textAt(r, c).size();
    }
    valueBytes /= n;
    // The two orders (default and presented) are 4 bytes a row each.
    const double held = (store.heapBytes() + 2.0 * 4 * n) / n;
    std::printf("memory per held row: %.1f bytes counted (%.1f bytes by the allocator), values "
                "%.1f bytes; goal <= %.1f (2 x values + 48)\n",
                held, heapDelta > 0 ? double(heapDelta) / n : -1.0, valueBytes,
                2 * valueBytes + 48);

    std::puts("\n== sort of every row ==");
    const rs::TextCollation collation;
    for (const char* field : {"USUARIO", "TABELA", "DATA"}) {
        cdsPesq.setIndexFieldNames(QString());
        double sort = 0;
        const double sortCpu = cpuSeconds([&] {
            sort = seconds([&] { cdsPesq.setIndexFieldNames(QString::fromLatin1(field)); });
        });
        const int column = cdsPesq.fieldIndex(QString::fromLatin1(field));
        std::vector<std::uint64_t> keys;
        const double keyTime = seconds([&] { keys = rs::sortKeys(store, column, collation); });
        std::vector<rs::SortItem> items(cdsPesq.defaultOrder().size());
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i] = {keys[cdsPesq.defaultOrder()[i]], cdsPesq.defaultOrder()[i]};
        auto forProcedure = items;
        auto forStdSort = items;
        const double procedure = seconds([&] { rs::sortByProcedure(forProcedure, rs::keyLess); });
        const double stdSort =
            seconds([&] { std::sort(forStdSort.begin(), forStdSort.end(), rs::keyLess); });
        std::printf("%-8s setIndexFieldNames %.3f s, %.3f s of processor (goal <= 1.5 s): keys "
                    "%.3f s, ordering procedure %.3f s, std::sort %.3f s, ratio procedure / "
                    "std::sort %.2f\n",
                    field, sort, sortCpu, keyTime, procedure, stdSort, procedure / stdSort);
    }
}

// Texts no two rows share: the worst case of the text sort, which makes one
// collation key per distinct text (the seeded log repeats a few dozen users
// and a hundred tables).
class DistinctTexts : public rs::ResultProvider {
public:
    explicit DistinctTexts(int rows) : rows_(rows) {}
    void provide(rs::ResultPacket& packet) override {
        packet.rows = rs::RowStore({{QStringLiteral("ID"), rs::FieldKind::Double, 0, true},
                                    {QStringLiteral("NOME"), rs::FieldKind::Text, 30, false}});
        std::mt19937 random(1);
        const char letters[] =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\xe1\xe9\xe7\xe3\xf5 ";
        QByteArray text(10, ' ');
        for (int r = 0; r < rows_; ++r) {
            for (char& c : text)
                c = letters[random() % (sizeof letters - 1)];
            packet.rows.appendDouble(0, r + 1);
            packet.rows.appendText(1, text);
            packet.rows.endRow();
        }
        packet.properties = {{"DEFAULT_ORDER", "1"}};
    }
    std::vector<std::optional<QByteArray>> fetchBlobs(const std::vector<rs::FieldValue>&) override {
        return {};
    }

private:
    int rows_;
};

// The viewer's search: the rows loaded on a thread of its own while the
// interface thread reads the count a few times a second, then put in place.
void benchSearchAside(fb::Attachment& db, qint64 rows) {
    const QString sql = QStringLiteral("SELECT * FROM LOG WHERE ID <= %1 ORDER BY ID").arg(rows);
    PesqProvider dspPesq({[&]() -> fb::Attachment& { return db; }, [&] { return sql; },
                          [] { return QStringLiteral("0000"); }});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&dspPesq);

    std::puts("\n== a search loaded aside and watched (the viewer's) vs open() ==");
    double open = 1e30, inPlace = 1e30, aside = 1e30;
    qint64 openHeap = 0, asideHeap = 0;
    for (int run = 0; run < 3; ++run) {
        cdsPesq.close();
        qint64 before = heapInUse();
        open = std::min(open, seconds([&] { cdsPesq.open(); }));
        openHeap = heapInUse() - before;
        cdsPesq.close();
        inPlace = std::min(inPlace, seconds([&] {
                               rs::LoadControl control;
                               rs::ResultPacket packet;
                               cdsPesq.loadAside(packet, control);
                               cdsPesq.openWith(std::move(packet));
                           }));
        cdsPesq.close();
        before = heapInUse();
        aside = std::min(aside, seconds([&] {
                             rs::LoadControl control;
                             rs::ResultPacket packet;
                             std::atomic<bool> done{false};
                             // Reads the count a few times a second, as the
                             // wait window does.
                             std::thread watcher([&] {
                                 qint64 seen = 0;
                                 while (!done) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     seen += control.rowsLoaded();
                                 }
                                 if (seen == 42)
                                     std::puts("");
                             });
                             std::thread loader([&] { cdsPesq.loadAside(packet, control); });
                             loader.join();
                             done = true;
                             watcher.join();
                             cdsPesq.openWith(std::move(packet));
                         }));
        asideHeap = heapInUse() - before;
    }
    const int n = cdsPesq.recordCount();
    std::printf("rows: %d\nopen():            %.3f s, %.1f bytes per row (allocator)\n"
                "aside, same thread: %.3f s\n"
                "aside and watched: %.3f s, %.1f bytes per row (allocator)\n"
                "ratio aside / open: %.2f (same thread %.2f)\n",
                n, open, double(openHeap) / n, inPlace, aside, double(asideHeap) / n, aside / open,
                inPlace / open);
    // A second search holds the first one's rows until its own are in.
    const qint64 before = heapInUse();
    rs::LoadControl control;
    rs::ResultPacket packet;
    cdsPesq.loadAside(packet, control);
    std::printf("while a second search loads, the process holds both results: %.1f + %.1f "
                "bytes per row\n",
                double(asideHeap) / n, double(heapInUse() - before) / n);
}

void benchDistinctTextSort(qint64 rows) {
    DistinctTexts provider(static_cast<int>(rows));
    rs::ResultSet set(QStringLiteral("cdsPesq"));
    set.setProvider(&provider);
    set.open();
    double sort = 0;
    const double sortCpu = cpuSeconds(
        [&] { sort = seconds([&] { set.setIndexFieldNames(QStringLiteral("NOME")); }); });
    const rs::TextCollation collation;
    std::vector<std::uint64_t> keys;
    const double keyTime = seconds([&] { keys = rs::sortKeys(set.rows(), 1, collation); });
    std::vector<rs::SortItem> items(keys.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = {keys[i], static_cast<std::uint32_t>(i)};
    auto forStdSort = items;
    const double procedure = seconds([&] { rs::sortByProcedure(items, rs::keyLess); });
    const double stdSort =
        seconds([&] { std::sort(forStdSort.begin(), forStdSort.end(), rs::keyLess); });
    std::printf("%lld distinct 10-character texts: setIndexFieldNames %.3f s, %.3f s of processor "
                "(goal <= 1.5 s): keys %.3f s, ordering procedure %.3f s, std::sort %.3f s, ratio "
                "%.2f\n",
                static_cast<long long>(rows), sort, sortCpu, keyTime, procedure, stdSort,
                procedure / stdSort);
}

void benchTextsAndExport(fb::Attachment& db, qint64 rows) {
    const QString sql = QStringLiteral("SELECT * FROM LOG WHERE ID <= %1 ORDER BY ID").arg(rows);
    PesqProvider dspPesq({[&]() -> fb::Attachment& { return db; }, [&] { return sql; },
                          [] { return QStringLiteral("0000"); }});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&dspPesq);
    cdsPesq.open();
    const int n = cdsPesq.recordCount();

    std::puts("\n== log texts ==");
    qint64 textBytes = 0;
    const double fetch = seconds([&] {
        for (int recNo = 1; recNo <= n; ++recNo) {
            const rs::FieldValue v = cdsPesq.value(recNo, 7);
            if (const auto* t = std::get_if<QByteArray>(&v))
                textBytes += t->size();
        }
    });
    const double cursor = seconds([&] {
        auto c = db.openCursor(
            QStringLiteral("SELECT LOG FROM LOG WHERE ID <= %1 ORDER BY ID").arg(rows));
        while (c->fetch())
            if (!c->isNull(0))
                c->readBlob(0);
    });
    std::printf("%d texts (%.1f MB): fetched one row at a time %.0f texts/s; read in one cursor "
                "%.0f texts/s; ratio %.2f\n",
                n, textBytes / 1e6, n / fetch, n / cursor, fetch / cursor);

    std::puts("\n== XML export ==");
    QTemporaryDir dir;
    const QString xmlFile = dir.filePath(QStringLiteral("Log.xml"));
    const double xml = best(3, [&] { rs::saveDataPacketXml(cdsPesq, xmlFile); });
    const qint64 xmlSize = QFileInfo(xmlFile).size();
    const QString base64File = dir.filePath(QStringLiteral("base64.txt"));
    qint64 base64Size = 0;
    const double base64 = best(3, [&] {
        QByteArray out;
        for (int recNo = 1; recNo <= n; ++recNo) {
            const rs::FieldValue v = cdsPesq.value(recNo, 7);
            if (const auto* t = std::get_if<QByteArray>(&v))
                rs::appendBase64(out, *t);
        }
        QSaveFile f(base64File);
        f.open(QIODevice::WriteOnly);
        f.write(out);
        f.commit();
        base64Size = out.size();
    });
    std::printf("%d rows: Log.xml %.1f MB in %.3f s = %.0f MB/s; Base64 of the texts alone "
                "%.1f MB in %.3f s = %.0f MB/s; ratio of MB/s %.2f\n",
                n, xmlSize / 1e6, xml, xmlSize / 1e6 / xml, base64Size / 1e6, base64,
                base64Size / 1e6 / base64, (xmlSize / xml) / (base64Size / base64));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // figures show as they come, also in a file
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    try {
        std::unique_ptr<fb::Attachment> db =
            bench::openOrSeedLog(bench::benchDatabase("resultset", rows), rows);
        benchOpenAndSort(*db, rows);
        benchSearchAside(*db, rows);
        benchDistinctTextSort(rows);
        benchTextsAndExport(*db, std::min<qint64>(rows, 100000));
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
