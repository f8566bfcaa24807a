// A picture in the log report's page header, run by the engine and carried
// by every export that can hold one, each read back by a reader of its own:
// poppler's pdfimages, Qt's BMP reader, the HTML and RTF text, unzip.
#include "ExportTestDir.h"
#include "ReaderTools.h"
#include "report/LogReportFixture.h"
#include "report/export/CsvExportFilter.h"
#include "report/export/HtmlExportFilter.h"
#include "report/export/ImageExportFilter.h"
#include "report/export/PdfExportFilter.h"
#include "report/export/PreparedReportDocument.h"
#include "report/export/RtfExportFilter.h"
#include "report/export/TextExportFilter.h"
#include "report/export/XlsxExportFilter.h"
#include "report/prepared/LayoutDump.h"
#include "report/template/TemplateBands.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <gtest/gtest.h>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

// 40 x 20 image pixels: the left half red, the right half blue, so a
// picture drawn mirrored or upside down shows.
QByteArray twoColourPng() {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixelColor(x, y, Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class PictureObjectTest : public ExportTestDir {
protected:
    void SetUp() override {
        ExportTestDir::SetUp();
        run = std::make_unique<qir::test::LogReportRun>(qir::test::oneLineEntries(40));
        auto picture = std::make_unique<qir::report::TbndPictureView>();
        picture->name = QStringLiteral("Logo");
        // In the page header's right part, 80 x 40 px: keeping the aspect
        // the picture fills it exactly, at twice its own size.
        picture->left = 560;
        picture->top = 30;
        picture->width = 80;
        picture->height = 40;
        picture->picture = png;
        run->report.reportPages()
            .at(0)
            ->bandOfKind(qir::report::BandKind::PageHeader)
            ->objects.push_back(std::move(picture));
        ASSERT_TRUE(run->run()) << run->report.errors().join('\n').toStdString();
        ASSERT_EQ(run->pageCount(), 3);
    }
    const QByteArray png = twoColourPng();
    std::unique_ptr<qir::test::LogReportRun> run;
};

TEST_F(PictureObjectTest, TheLayoutShowsThePictureOnEveryPage) {
    for (int page = 0; page < 3; ++page) {
        const QJsonObject logo =
            run->object(run->band(page, QStringLiteral("PageHeader1")), QStringLiteral("Logo"));
        EXPECT_EQ(logo["class"].toString(), "TbndPictureView");
        EXPECT_EQ(logo["left"].toDouble(), 560);
        EXPECT_EQ(logo["width"].toDouble(), 80);
        EXPECT_TRUE(logo["picture"].toString().startsWith("png 40x20 psKeepAspect "))
            << logo["picture"].toString().toStdString();
    }
    // The streamed dump says the same as the document form.
    EXPECT_TRUE(qir::report::layoutDumpJson(run->report.previewPages())
                    .contains("\"picture\": \"png 40x20 psKeepAspect "));
}

TEST_F(PictureObjectTest, PdfHoldsTheImageOnceAndShowsItOnEveryPage) {
    const PreparedReportDocument doc(run->report);
    PdfExportFilter pdf;
    ASSERT_TRUE(pdf.exportDocument(doc, path("log.pdf")));
    const ToolResult list = runTool("pdfimages", {"-list", path("log.pdf")});
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    // page num type width height color comp bpc enc interp object ID ...
    QStringList rows = list.out.split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(rows.size(), 3) << list.out.toStdString();
    QString object;
    for (int i = 0; i < 3; ++i) {
        const QStringList f = rows[i].simplified().split(' ');
        EXPECT_EQ(f[0], QString::number(i + 1));
        EXPECT_EQ(f[2], "image");
        EXPECT_EQ(f[3], "40");
        EXPECT_EQ(f[4], "20");
        EXPECT_EQ(f[5], "rgb");
        if (i == 0)
            object = f[10];
        EXPECT_EQ(f[10], object); // one image object, shown three times
    }
    // Extracted, it is the picture, not mirrored.
    ASSERT_EQ(
        runTool("pdfimages", {"-f", "1", "-l", "1", "-png", path("log.pdf"), path("img")}).exitCode,
        0);
    const QImage image(path("img-000.png"));
    ASSERT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(35, 10), QColor(Qt::blue));
    EXPECT_EQ(runTool("qpdf", {"--check", path("log.pdf")}).exitCode, 0);
}

TEST_F(PictureObjectTest, BmpShowsThePictureAtItsPlace) {
    const PreparedReportDocument doc(run->report);
    BmpExportFilter bmp; // 96 dpi: one page pixel per file pixel
    ASSERT_TRUE(bmp.exportDocument(doc, path("page.bmp")));
    const QStringList files = bmp.outputFileNames(path("page.bmp"), {0, 1, 2});
    const QImage page(files.at(1));
    ASSERT_FALSE(page.isNull());
    // The data area starts at the page's margins; the header band at its top.
    const auto prepared = run->report.previewPages().page(1);
    const double left = prepared->leftMargin * qir::report::kScreenPixelsPerMm + 560;
    const double top = prepared->topMargin * qir::report::kScreenPixelsPerMm + 30;
    EXPECT_EQ(page.pixelColor(int(left + 20), int(top + 20)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(int(left + 60), int(top + 20)), QColor(Qt::blue));
    // Left of it and below it the paper stays white.
    EXPECT_EQ(page.pixelColor(int(left - 3), int(top + 20)), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(int(left + 20), int(top + 43)), QColor(Qt::white));
}

TEST_F(PictureObjectTest, HtmlAndRtfCarryTheFileTextAndCsvLeaveItOut) {
    const PreparedReportDocument doc(run->report);
    HtmlExportFilter html;
    ASSERT_TRUE(html.exportDocument(doc, path("log.html")));
    const QString page = readUtf8(path("log.html"));
    EXPECT_TRUE(page.contains("<img alt=\"Logo\""));
    EXPECT_TRUE(page.contains("width:80.00px;height:40.00px"));
    EXPECT_TRUE(
        page.contains("src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\""));

    RtfExportFilter rtf;
    ASSERT_TRUE(rtf.exportDocument(doc, path("log.rtf")));
    QString rtfText = QString::fromLatin1(fileBytes(path("log.rtf")));
    EXPECT_TRUE(rtfText.contains("{\\pict\\pngblip\\picw40\\pich20\\picwgoal1200\\pichgoal600"));
    EXPECT_TRUE(rtfText.remove('\n').contains(QString::fromLatin1(png.toHex())));
    {
        // A word processor finds the picture in the file.
        const QString odt = libreOfficeConvert(path("log.rtf"), "odt", folder(), ".odt");
        ASSERT_FALSE(odt.isEmpty());
        EXPECT_TRUE(runTool("unzip", {"-l", odt}).out.contains("Pictures/"));
    }

    CsvExportFilter csv;
    ASSERT_TRUE(csv.exportDocument(doc, path("log.csv")));
    TextExportFilter txt;
    ASSERT_TRUE(txt.exportDocument(doc, path("log.txt")));
    EXPECT_FALSE(fileBytes(path("log.csv")).contains("PNG"));
    EXPECT_FALSE(fileBytes(path("log.txt")).contains("PNG"));
}

TEST_F(PictureObjectTest, WorkbookHoldsThePictureInItsDrawing) {
    const PreparedReportDocument doc(run->report);
    XlsxExportFilter xlsx;
    ASSERT_TRUE(xlsx.exportDocument(doc, path("log.xlsx")));
    ASSERT_EQ(runTool("unzip", {"-o", path("log.xlsx"), "-d", path("x")}).exitCode, 0);
    EXPECT_EQ(fileBytes(path("x/xl/media/image1.png")), png);
    // Three pages, three pictures, each its own anchor and file.
    const QString drawing = readUtf8(path("x/xl/drawings/drawing1.xml"));
    EXPECT_EQ(drawing.count("<xdr:oneCellAnchor>"), 3);
    EXPECT_TRUE(drawing.contains("<xdr:ext cx=\"762000\" cy=\"381000\"/>")); // 80 x 40 px
    EXPECT_TRUE(readUtf8(path("x/xl/worksheets/sheet1.xml")).contains("<drawing r:id=\"rId1\"/>"));
    EXPECT_TRUE(readUtf8(path("x/[Content_Types].xml")).contains("Extension=\"png\""));
    EXPECT_TRUE(readUtf8(path("x/xl/worksheets/_rels/sheet1.xml.rels"))
                    .contains("../drawings/drawing1.xml"));
    // A spreadsheet program reads the workbook, picture and all.
    const QString ods = libreOfficeConvert(path("log.xlsx"), "ods", folder(), ".ods");
    ASSERT_FALSE(ods.isEmpty());
    EXPECT_TRUE(runTool("unzip", {"-l", ods}).out.contains("Pictures/"));
}

} // namespace
