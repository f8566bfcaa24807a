// The log report has no script: with the script room in the engine it must
// lay out and export to exactly the bytes it gave before scripts existed.
// The digests below were taken from the engine without scripts.
#include "report/LogReportFixture.h"
#include "report/export/ExportFilter.h"
#include "report/export/ExportFilterRegistry.h"
#include "report/export/PreparedReportDocument.h"
#include "report/prepared/LayoutDump.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
}

// Entries with one-line, several-line, empty and null texts and accents.
std::vector<LogRow> fixedLog() {
    std::vector<LogRow> rows = oneLineEntries(24);
    rows[2].log = linesText(4);
    rows[5].log = QByteArray();
    rows[6].log = QVariant();
    rows[7].usuario = QStringLiteral("Usuário Padrão");
    rows[7].log = QByteArray("a\xe7\xe3o registrada\r\nsegunda linha");
    rows[11].log = linesText(90); // split over pages
    rows[12].acao = QStringLiteral("EXCLUIU");
    return rows;
}

// Every file a filter wrote for the document, in name order, as one digest.
QByteArray exportedDigest(exports::ExportFilter& filter, const exports::ExportDocument& document) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("log") + filter.defaultExtension());
    filter.exportDocument(document, file);
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    QByteArray all;
    for (const QString& name : names) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        all += name.toUtf8() + '\n' + f.readAll();
    }
    return sha256(all);
}

TEST(UnscriptedLogReport, LaysOutAndExportsToTheSameBytesAsBeforeScripts) {
    LogReportRun r(fixedLog());
    r.report.reportOptions.author = QStringLiteral("Auditel");
    ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
    ASSERT_TRUE(r.report.script.isEmpty());

    QByteArray layout;
    report::writeLayoutDumpJson(r.report.previewPages(),
                                [&](QByteArrayView bytes) { layout += bytes; });
    EXPECT_EQ(sha256(layout), "cbcd759a2c75e503");

    exports::ExportFilterRegistry registry;
    exports::registerStandardFilters(registry);
    const exports::PreparedReportDocument document(r.report);
    // The workbook formats stamp the time of the export and are left out.
    // PDF and TIFF were taken again when the PDF gained its document /ID and
    // TIFF strips went to libtiff's own Deflate: bytes of the file, not of
    // what a page shows (the exports' reader tests hold that).
    const std::pair<const char*, const char*> digests[] = {
        {"pdf", "d80309446216cd36"}, {"html", "ef62bb378600a933"}, {"rtf", "f639dea9507296ba"},
        {"bmp", "83213706cb55219a"}, {"jpeg", "02aa7ad09cbf1009"}, {"tiff", "3227ef2a8bdf446e"},
        {"gif", "a3e8a5f1956102da"}, {"txt", "670fd01a408065ad"},  {"csv", "71343002b0119f5f"},
    };
    for (const auto& [format, digest] : digests) {
        SCOPED_TRACE(format);
        exports::ExportFilter* filter = registry.find(QString::fromLatin1(format));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(exportedDigest(*filter, document), digest);
    }
}

} // namespace
} // namespace qir::test
