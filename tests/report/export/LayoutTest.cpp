// The two layouts the exports share: memo text broken into lines at 600 dpi
// by the engine (pictures, PDF, plain text) and objects placed on a grid
// (tables).
#include "report/export/CellMatrix.h"
#include "report/export/MemoLayout.h"
#include "report/text/TextLayout.h"
#include "report/text/TextMeasurer.h"

#include <gtest/gtest.h>

using namespace qir::exports;

namespace {

ExportObject memo(QRectF rect, const QString& text, int points = 8) {
    ExportObject o;
    o.rect = rect;
    o.text = text;
    o.font.pointSize = points;
    return o;
}

// The lines a memo has once it is on a page of a document.
QStringList exportedLines(const ExportObject& o) {
    ExportPage page;
    page.objects.push_back(o);
    MemoryExportDocument doc;
    doc.addPage(std::move(page));
    const ExportPage laidOut = doc.page(0);
    QStringList lines;
    for (const TextLine& line : laidOut.objects.at(0).lines)
        lines << line.text;
    return lines;
}

// A memo whose text area is `room` 600-dpi units wide.
ExportObject memoWithRoom(double room, const QString& text, int points) {
    ExportObject o = memo(QRectF(0, 0, 0, 15), text, points);
    o.rect.setWidth(room / qir::report::kTextToScreen + 2 * o.gapX);
    return o;
}

TEST(MemoLayoutTest, LineHeightAndTextAreaFollowTheDesignResolution) {
    ObjectFont font;
    for (const auto& [points, pixels] :
         std::vector<std::pair<int, int>>{{8, 67}, {9, 75}, {12, 100}}) {
        font.pointSize = points;
        EXPECT_EQ(layoutFont(font).pixelSize(), pixels) << points;
    }
    // The log text memo: 665.19728 px wide, gaps 2 px; 8 pt lines are
    // 67 / 6.25 = 10.72 px of text plus 2 px of spacing.
    const MemoLayout layout = layoutMemo(memo(QRectF(3.77953, 18.89765, 665.19728, 15.11812), "x"));
    EXPECT_NEAR(layout.textArea.width(), 661.19728, 1e-9);
    EXPECT_NEAR(layout.lineHeight, 12.72, 1e-9);
}

TEST(MemoLayoutTest, ParagraphsBreakAtTheLastSpaceThatFits) {
    qir::report::TextMeasurer measurer;
    qir::report::TbndFont tenPoints; // Arial, 13 px: the default object font
    const qir::report::MeasuredFont& font = measurer.font(tenPoints);
    auto width = [&](const QString& s) {
        double w = 0;
        for (const QChar ch : s)
            w += font.advance(ch.unicode());
        return w;
    };
    const double room = width("alpha beta") + 1; // "alpha beta" fits, one more letter does not
    struct Case {
        const char* name;
        QString paragraph;
        QStringList lines;
    };
    const Case cases[] = {
        {"fits", "alpha beta", {"alpha beta"}},
        {"break at the space, space dropped", "alpha beta gamma", {"alpha beta", "gamma"}},
        {"last space that fits", "alpha be ta gamma", {"alpha be", "ta gamma"}},
        {"word wider than the line cut inside", "abcdefghijklmnopqrstuvwxyz", {}},
    };
    for (const Case& c : cases) {
        QStringList expected = c.lines;
        if (QString(c.name).startsWith("word")) {
            // Cut before each character that passes the width.
            expected = {QString()};
            for (const QChar ch : c.paragraph) {
                if (width(expected.last() + ch) > room)
                    expected << QString();
                expected.last() += ch;
            }
        }
        EXPECT_EQ(exportedLines(memoWithRoom(room, c.paragraph, 10)), expected) << c.name;
    }
    // A character wider than the whole line stands alone on its line.
    EXPECT_EQ(exportedLines(memoWithRoom(width("W") / 2, "WW", 10)), (QStringList{"W", "W"}));
}

TEST(MemoLayoutTest, EveryParagraphIsALineAndEmptyOnesCount) {
    const QStringList lines =
        exportedLines(memo(QRectF(0, 0, 600, 15), QStringLiteral("ação\n\nUsuário\r\nfim")));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("ação"), " ", QStringLiteral("Usuário"), "fim"}));
    EXPECT_TRUE(exportedLines(memo(QRectF(0, 0, 600, 15), QString())).isEmpty());
    ExportObject unwrapped = memo(QRectF(0, 0, 20, 15), "a long line that does not fit");
    unwrapped.wordWrap = false;
    EXPECT_EQ(exportedLines(unwrapped).size(), 1);
}

TEST(CellMatrixTest, AlignedEdgesShareColumnsAndLinesBecomeBorders) {
    // Two rows of captions and fields whose left edges differ by less than
    // the tolerance, a rule under the captions and a memo spanning both
    // columns below.
    std::vector<ExportObject> objects{
        memo(QRectF(3.78, 2, 45, 16), "Data"),          memo(QRectF(90.7, 2, 41.7, 16), "Hora"),
        memo(QRectF(3.5, 21, 83, 15), "01/12/2016"),    memo(QRectF(91.0, 21, 64, 15), "08:00:00"),
        memo(QRectF(3.78, 40, 150, 15), "texto longo"),
    };
    ExportObject rule;
    rule.kind = ObjectKind::Line;
    rule.rect = QRectF(0, 20.9, 160, 0);
    objects.push_back(rule);

    EdgeSet columns;
    addColumnEdges(columns, objects);
    columns.finish();
    const PageMatrix m(objects, columns);
    ASSERT_EQ(m.cells().size(), 5u);
    EXPECT_EQ(m.cells()[0].column, m.cells()[2].column) << "3.78 and 3.5 are one edge";
    EXPECT_EQ(m.cells()[1].column, m.cells()[3].column);
    const MatrixCell& wide = m.cells()[4];
    EXPECT_GE(wide.columnSpan, 3) << "the long memo covers the columns under both fields";
    // The rule lies on the top edge of the fields' row.
    const int fieldsRow = m.cells()[2].row;
    EXPECT_TRUE(m.topLine(fieldsRow, m.cells()[2].column).present);
    EXPECT_FALSE(m.topLine(m.cells()[0].row, m.cells()[0].column).present);
    // The row between the rule and the fields is not empty: it has a border.
    for (int r = 0; r < m.rowCount(); ++r)
        EXPECT_FALSE(m.rowIsEmpty(r) && (m.topLine(r, 0).present)) << r;
}

TEST(CellMatrixTest, OverlappingMemosKeepTheirTextAndSpansContinueDown) {
    std::vector<ExportObject> objects{
        memo(QRectF(0, 0, 100, 40), "tall"),
        memo(QRectF(0, 0, 100, 10), QStringLiteral("sobreposto")),
        memo(QRectF(100, 20, 50, 10), "right"),
    };
    EdgeSet columns;
    addColumnEdges(columns, objects);
    columns.finish();
    const PageMatrix m(objects, columns);
    ASSERT_EQ(m.cells().size(), 2u);
    EXPECT_EQ(m.cells()[0].object.text, QStringLiteral("tall\nsobreposto"));
    const int row = m.cells()[1].row;
    const auto positions = m.rowSlots(row);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_TRUE(positions[0].continued) << "the tall memo reaches into the right memo's row";
    EXPECT_EQ(positions[0].cell, &m.cells()[0]);
    EXPECT_FALSE(positions[1].continued);
}

} // namespace

namespace {

// The exports break a memo's lines where the engine breaks them: the same
// text in the log text memo gives the same lines through both layouts, in
// each of the report's fonts.
TEST(MemoLayoutTest, BreaksLinesWhereTheEngineDoes) {
    QString paragraph;
    for (int i = 0; paragraph.size() < 5000; ++i)
        paragraph +=
            QStringLiteral("Nota %1 inclu\u00edda; a\u00e7\u00e3o %2, Jos\u00e9 (WWW) iiii ")
                .arg(i)
                .arg(i * 7919 % 1000);
    constexpr double kMemoWidth = 665.19728;
    qir::report::TextMeasurer measurer;
    for (const int points : {8, 9, 12}) {
        for (const bool bold : {false, true}) {
            SCOPED_TRACE(std::to_string(points) + (bold ? " pt bold" : " pt"));
            qir::report::MemoTextStyle style;
            style.font.height = points == 8 ? 11 : points == 9 ? 12 : 16;
            style.font.bold = bold;
            qir::report::TextLayout engine(measurer, style);
            QStringList engineLines;
            for (const auto& span : engine.wrap({paragraph}, kMemoWidth))
                engineLines << paragraph.mid(span.start, span.length);

            ExportObject o = memo(QRectF(0, 0, kMemoWidth, 15), paragraph, points);
            o.font.bold = bold;
            o.gapX = style.gapX;
            const QStringList exported = exportedLines(o);
            ASSERT_GT(engineLines.size(), 20);
            EXPECT_EQ(exported, engineLines);
        }
    }
}

} // namespace
