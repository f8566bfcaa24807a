// How the table formats write a cell's text: markup characters escaped, runs
// of spaces and line breaks kept, characters a format cannot carry handled as
// each format does, in the file's own bytes.
#include "ExportTestDir.h"
#include "core/Error.h"
#include "report/export/HtmlExportFilter.h"
#include "report/export/RtfExportFilter.h"
#include "report/export/XmlSpreadsheetExportFilter.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qir::exports;
using namespace qir::exports::testing;

namespace {

class TableMarkupTest : public ExportTestDir {
protected:
    static MemoryExportDocument oneMemo(const QString& text) {
        ExportPage page;
        ExportObject memo;
        memo.text = text;
        memo.rect = QRectF(40, 40, 300, 60);
        page.objects.push_back(memo);
        MemoryExportDocument doc;
        doc.addPage(page);
        return doc;
    }
    QByteArray exported(ExportFilter& filter, const QString& text) {
        const QString file = path("cell" + filter.defaultExtension());
        EXPECT_TRUE(filter.exportDocument(oneMemo(text), file));
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

const QString kMarkup = QStringLiteral("a  b   c\n<d> & \"e\" Ação");

// A cell's text and the bytes of the file that must carry it.
struct MarkupCase {
    const char* format;
    std::function<std::unique_ptr<ExportFilter>()> filter;
    QString text;
    QByteArray written;
};

const MarkupCase kMarkupCases[] = {
    // Markup escaped, runs of spaces and line breaks kept.
    {"html", [] { return std::make_unique<HtmlExportFilter>(); }, kMarkup,
     ">a&nbsp; b&nbsp;  c<br>&lt;d&gt; &amp; &quot;e&quot; Ação</td>"},
    // Markup escaped; controls XML cannot carry left out, tabs kept.
    {"xml", [] { return std::make_unique<XmlSpreadsheetExportFilter>(); },
     kMarkup + QStringLiteral("\x01\r\tend"),
     "<Data ss:Type=\"String\">a  b   c\n&lt;d&gt; &amp; &quot;e&quot; "
     "Ação\tend</Data></Cell></Row>"},
    // Control words escaped; the code page's characters as hex, others as
    // Unicode with a fallback.
    {"rtf", [] { return std::make_unique<RtfExportFilter>(); }, QStringLiteral("{a}\\b\tç€\n☃\r"),
     " \\{a\\}\\\\b\\tab \\'e7\\'80\\line \\u9731?}\\cell\n"},
};

TEST_F(TableMarkupTest, EachFormatWritesTheCellsTextInItsOwnBytes) {
    for (const MarkupCase& c : kMarkupCases) {
        const std::unique_ptr<ExportFilter> filter = c.filter();
        const QByteArray file = exported(*filter, c.text);
        EXPECT_TRUE(file.contains(c.written)) << c.format << ":\n" << file.toStdString();
    }
}

TEST_F(TableMarkupTest, XmlSpreadsheetRefusesATextXmlCannotCarryAndKeepsThePreviousFile) {
    const QString file = path("refused.xml");
    {
        QFile previous(file);
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous");
    }
    for (const QString& text : {QStringLiteral("stray ") + QChar(char16_t(0xDC00)),
                                QStringLiteral("not a character ") + QChar(char16_t(0xFFFE))}) {
        XmlSpreadsheetExportFilter xml;
        EXPECT_THROW(xml.exportDocument(oneMemo(text), file), qir::FileWriteError);
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "previous");
    }
}

} // namespace
