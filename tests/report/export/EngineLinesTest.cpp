// An exported page has the lines the engine laid out: for memos of every kind
// of text and spacing, the lines the plain-text export writes are the lines
// the engine breaks the prepared memo into, at the same rows.
#include "report/engine/TbndReport.h"
#include "report/export/PreparedReportDocument.h"
#include "report/export/TextExportFilter.h"
#include "report/prepared/TbndPreviewPages.h"
#include "report/text/TextLayout.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace qir;
using namespace qir::exports;

namespace {

struct MemoCase {
    const char* name;
    QString text;
    std::function<void(report::MemoTextStyle&)> look;
    // The case only shows something when its look moves a break.
    bool lookMovesABreak = false;
};

constexpr double kMemoWidth = 180; // pixels at 96 dpi: a few words a line

QString repeated(const QString& piece, int times) {
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

const std::vector<MemoCase>& memoCases() {
    const auto plain = [](report::MemoTextStyle&) {};
    static const std::vector<MemoCase> cases{
        {"long word cut inside",
         QStringLiteral("Documento ") + repeated("x", 120) + QStringLiteral(" fim"), plain},
        {"CR LF, CR, LF and an empty paragraph",
         QStringLiteral(
             "primeira linha\r\nsegunda\rterceira\n\nquinta e a mais longa de todas as linhas"),
         plain},
        {"spaces at line ends", repeated(QStringLiteral("palavra    "), 12), plain},
        {"accents, 9 pt bold",
         repeated(QStringLiteral("Ação concluída pelo usuário José; situação atualizada às 14h. "),
                  4),
         [](report::MemoTextStyle& s) {
             s.font.height = 12;
             s.font.bold = true;
         }},
        {"character spacing 1.5",
         repeated(QStringLiteral("Registro de manutenção incluído no cadastro. "), 4),
         [](report::MemoTextStyle& s) { s.charSpacing = 1.5; }, true},
        {"negative character spacing",
         repeated(QStringLiteral("Registro de manutenção incluído no cadastro. "), 4),
         [](report::MemoTextStyle& s) { s.charSpacing = -1.2; }, true},
        {"paragraph indent",
         repeated(QStringLiteral("Primeiro parágrafo com recuo na primeira linha apenas.\r\n"), 3),
         [](report::MemoTextStyle& s) { s.paragraphGap = 37; }, true},
        {"indent, spacing and side frames",
         repeated(QStringLiteral("Usuário Padrão alterou a tabela CADASTRO_CONTRIBUINTE. "), 3),
         [](report::MemoTextStyle& s) {
             s.paragraphGap = 20;
             s.charSpacing = 0.75;
             s.frame.typ = unsigned(report::FrameLine::Left) | unsigned(report::FrameLine::Right);
             s.frame.width = 3;
         },
         true},
        {"without word wrap", QStringLiteral("uma linha longa demais que não quebra\r\nnem esta"),
         [](report::MemoTextStyle& s) { s.wordWrap = false; }},
    };
    return cases;
}

report::MemoTextStyle styleOf(const MemoCase& c) {
    report::MemoTextStyle style;
    style.font.height = 11; // 8 pt
    c.look(style);
    return style;
}

// The engine's lines of a memo, as its renderer draws them.
QStringList engineLines(report::TextMeasurer& measurer, const report::MemoTextStyle& style,
                        const QString& text) {
    const QStringList paragraphs = report::splitParagraphs(text);
    QStringList lines;
    report::TextLayout layout(measurer, style);
    for (const report::LineSpan& span : layout.wrap(paragraphs, kMemoWidth)) {
        const QString& paragraph = paragraphs.at(span.paragraph);
        lines << (paragraph.isEmpty() ? QStringLiteral(" ")
                                      : paragraph.mid(span.start, span.length));
    }
    return lines;
}

// One memo a page, each case on its own page.
void prepareOneMemoAPage(report::TbndReport& report) {
    report::TbndPreviewPages& pages = report.previewPages();
    for (const MemoCase& c : memoCases()) {
        pages.addPage(report::PreparedPage{});
        report::PreparedBand band;
        band.name = QStringLiteral("MasterData1");
        band.className = QStringLiteral("TbndMasterData");
        band.top = 20;
        band.width = 680;
        band.height = 400;
        report::PreparedObject memo;
        memo.name = QStringLiteral("Memo1");
        memo.className = QStringLiteral("TbndMemoView");
        memo.left = 7.55906;
        memo.width = kMemoWidth;
        memo.height = 400;
        memo.text = c.text;
        memo.style = pages.internStyle(styleOf(c));
        band.objects.push_back(memo);
        pages.addBand(std::move(band));
    }
}

// The page as the plain-text export writes it, on a grid of one pixel per
// column, each line from the memo's text column on.
QStringList writtenLines(const ExportPage& page) {
    const ExportObject& memo = page.objects.at(0);
    const int column = int(std::lround(memo.rect.left() + memo.gapX));
    QStringList lines;
    for (const QString& line : textPageLines(page.objects, 1.0, 12.72, false, false)) {
        EXPECT_TRUE(line.left(column).trimmed().isEmpty()) << line.toStdString();
        lines << line.mid(column);
    }
    return lines;
}

QStringList asWritten(QStringList lines) {
    for (QString& line : lines) {
        if (line == QLatin1String(" "))
            line.clear(); // an empty paragraph's line
    }
    return lines;
}

TEST(EngineLinesTest, ExportsWriteTheLinesTheEngineLaidOut) {
    report::TbndReport report;
    prepareOneMemoAPage(report);
    const PreparedReportDocument prepared(report);
    ASSERT_EQ(prepared.pageCount(), int(memoCases().size()));
    for (int i = 0; i < prepared.pageCount(); ++i) {
        const MemoCase& c = memoCases()[std::size_t(i)];
        SCOPED_TRACE(c.name);
        const report::MemoTextStyle style = styleOf(c);
        const QStringList engine = engineLines(report.measurer(), style, c.text);
        ASSERT_GE(engine.size(), 2);
        if (c.lookMovesABreak) {
            const report::MemoTextStyle plain = styleOf({c.name, c.text, [](auto&) {}});
            EXPECT_NE(engine, engineLines(report.measurer(), plain, c.text))
                << "the look does not move a break: the case shows nothing";
        }

        // From the engine's prepared page...
        const ExportPage page = prepared.page(i);
        EXPECT_EQ(writtenLines(page), asWritten(engine));

        // ...and from the same page described in memory without its lines:
        // the description carries everything the breaks depend on.
        ExportPage described = page;
        described.objects.at(0).lines.clear();
        MemoryExportDocument memory;
        memory.addPage(described);
        const ExportPage relaid = memory.page(0);
        EXPECT_EQ(relaid.objects.at(0).lines, page.objects.at(0).lines);
        EXPECT_EQ(writtenLines(relaid), asWritten(engine));
    }
}

} // namespace
