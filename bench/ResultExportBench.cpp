// The whole-result CSV export over a seeded log of 1,000,000 entries, against
// baselines measured in the same run:
//  - rows per second of the export (sorted by USUARIO, every log text read)
//    vs reading the same texts in one cursor, and vs opening the search;
//  - the heap the export adds while it runs vs the heap the open result set
//    holds (goal: a bounded buffer, not a second copy of the result).
//
// Usage: qirlog_resultexport_bench [ROWS] [DATABASE]   (default 1000000). By
// default it shares the log database /var/lib/qirlog/bench-resultset-ROWS.fdb
// with the result set benchmark: made and seeded on the first run, reused
// afterwards. DATABASE names another seeded log (a path on the local server,
// e.g. one made by qirlog-cli createdb and seed).
#include "SeededLog.h"
#include "data/LogDatabase.h"
#include "data/LogSeeder.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "data/fb/Cursor.h"
#include "data/fb/DatabaseError.h"
#include "formats/XlsxWorkbook.h"
#include "resultexport/ResultExport.h"
#include "resultexport/XlsxResultWriter.h"
#include "resultset/ResultSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using namespace qir;

double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

qint64 heapInUse() {
#ifdef __GLIBC__
    return static_cast<qint64>(mallinfo2().uordblks);
#else
    return -1;
#endif
}

// Peak resident set of the process so far (VmHWM), in bytes.
qint64 peakResident() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    // The same database as the result set benchmark's unless one is named.
    const std::unique_ptr<fb::Attachment> db = bench::openOrSeedLog(
        argc > 2 ? QStringLiteral("localhost/3050:") + QString::fromLocal8Bit(argv[2])
                 : bench::benchDatabase("resultset", rows),
        rows);
    const QString sql = QStringLiteral("SELECT * FROM LOG WHERE ID <= %1 ORDER BY ID").arg(rows);
    PesqProvider dspPesq({[&]() -> fb::Attachment& { return *db; }, [&] { return sql; },
                          [] { return QStringLiteral("0000"); }});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&dspPesq);
    cdsPesq.setIndexFieldNames(QStringLiteral("USUARIO"));

    const qint64 heapBefore = heapInUse();
    const double open = seconds([&] { cdsPesq.open(); });
    const qint64 setHeap = heapInUse() - heapBefore;
    const qint64 residentAfterOpen = peakResident();

    // Baseline: every text read in one cursor, nothing written.
    qint64 textBytes = 0;
    const double rawTexts = seconds([&] {
        auto cursor = db->openCursor(
            QStringLiteral("SELECT LOG FROM LOG WHERE ID <= %1 ORDER BY ID").arg(rows));
        while (cursor->fetch())
            textBytes += cursor->isNull(0) ? 0 : cursor->readBlob(0).size();
    });

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("result.csv"));
    qint64 peakExtraHeap = 0;
    const qint64 heapAtStart = heapInUse();
    const double exportTime = seconds([&] {
        resultexport::exportResult(
            cdsPesq, resultexport::ResultFileFormat::CsvWindows1252, file, [&](int done, int) {
                if (done % 1000 == 0)
                    peakExtraHeap = std::max(peakExtraHeap, heapInUse() - heapAtStart);
                return true;
            });
    });
    const qint64 residentAfterExport = peakResident();

    // The workbook of the same rows: libxlsxwriter's constant-memory mode, as
    // the export writes it, against our own writer behind the same calls, in
    // turn, twice each.
    const QString ours = dir.filePath(QStringLiteral("ours.xlsx"));
    const QString library = dir.filePath(QStringLiteral("library.xlsx"));
    const auto writeOurs = [&] {
        resultexport::XlsxResultWriter writer(ours, [](QIODevice& device, const QString& name) {
            return std::make_unique<exports::XlsxWorkbook>(device, name, QStringLiteral("Log"),
                                                           exports::XlsxWorkbook::Texts::Inline);
        });
        resultexport::writeResult(cdsPesq, writer);
    };
    const auto writeLibrary = [&] {
        resultexport::exportResult(cdsPesq, resultexport::ResultFileFormat::Xlsx, library);
    };
    double oursTime = 1e300;
    double libraryTime = 1e300;
    for (int round = 0; round < 2; ++round) {
        oursTime = std::min(oursTime, seconds(writeOurs));
        libraryTime = std::min(libraryTime, seconds(writeLibrary));
    }

    const double n = double(cdsPesq.recordCount());
    std::printf("rows: %.0f, log text bytes: %.1f MB, CSV: %.1f MB\n", n, textBytes / 1e6,
                QFileInfo(file).size() / 1e6);
    std::printf("open of the search (baseline 1): %.2f s (%.0f rows/s), set heap %.1f MB\n", open,
                n / open, setHeap / 1e6);
    std::printf("texts in one cursor (baseline 2): %.2f s (%.0f rows/s)\n", rawTexts, n / rawTexts);
    std::printf("CSV export: %.2f s, %.0f rows/s = %.2fx the one-cursor read, %.2fx the open\n",
                exportTime, n / exportTime, exportTime / rawTexts, exportTime / open);
    std::printf("heap added by the export at its peak: %.2f MB = %.4fx the set's heap\n",
                peakExtraHeap / 1e6, double(peakExtraHeap) / double(setHeap));
    std::printf("peak resident: %.1f MB after the open, %.1f MB after the export (%.3fx)\n",
                residentAfterOpen / 1e6, residentAfterExport / 1e6,
                double(residentAfterExport) / double(residentAfterOpen));
    std::printf("workbook, our writer: %.2f s, %.0f rows/s, %.1f MB\n", oursTime, n / oursTime,
                QFileInfo(ours).size() / 1e6);
    std::printf("workbook, libxlsxwriter (constant memory): %.2f s, %.0f rows/s, %.1f MB; "
                "ours is %.2fx as fast\n",
                libraryTime, n / libraryTime, QFileInfo(library).size() / 1e6,
                libraryTime / oursTime);
    return 0;
}
