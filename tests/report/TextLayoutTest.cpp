#include "report/text/TextLayout.h"

#include "report/QtPrinters.h"
#include "report/template/ReportError.h"
#include "report/text/TextMeasurer.h"

#include <gtest/gtest.h>

namespace qir::report {
namespace {

TbndFont arial(int pixelHeight, bool bold = false) {
    TbndFont f;
    f.height = pixelHeight;
    f.bold = bold;
    return f;
}

// The log text memo: 8 pt Arial, 665.19728 px wide, default gaps.
MemoTextStyle logMemoStyle() {
    MemoTextStyle s;
    s.font = arial(11);
    return s;
}
constexpr double kLogMemoWidth = 665.19728;

double advanceOf(TextMeasurer& m, const MeasuredFont& font, const QString& text) {
    double total = 0;
    const double* adv = m.measure(font, text, 0, text.size(), 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        total += adv[i];
    return total;
}

TEST(TextMeasurer, AdvancesAreTheFontsDesignAdvancesAt600Dpi) {
    TextMeasurer m;
    const MeasuredFont& font = m.font(arial(11));
    EXPECT_EQ(font.pixelHeight(), 67); // round(8 * 600 / 72)
    EXPECT_EQ(font.resolvedFamily(), "Liberation Sans");
    EXPECT_DOUBLE_EQ(font.lineTextHeight(), 10.72);
    // 1139 font units of 2048 at 67 px; not the toolkit's 37.25.
    EXPECT_NEAR(font.advance(u'0'), 1139.0 * 67 / 2048, 1e-12);
    EXPECT_NEAR(font.advance(u'W'), 1933.0 * 67 / 2048, 1e-12);
    EXPECT_NEAR(advanceOf(m, font, QStringLiteral("Página: 1 de 1")), 432.1304, 1e-4);

    EXPECT_EQ(m.font(arial(12, true)).pixelHeight(), 75);
    EXPECT_EQ(m.font(arial(16, true)).pixelHeight(), 100);
    EXPECT_DOUBLE_EQ(m.font(arial(16, true)).lineTextHeight(), 16.0);
    EXPECT_EQ(m.font(arial(12, true)).resolvedFamily(), "Liberation Sans");
}

TEST(TextMeasurer, AMissingFamilyFailsInsteadOfMeasuringAnother) {
    TextMeasurer m;
    TbndFont f = arial(11);
    f.name = QStringLiteral("Quintara Nonexistent Sans");
    try {
        m.font(f);
        FAIL() << "measured in a substitute font";
    } catch (const FontError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Quintara Nonexistent Sans")));
    }
}

TEST(TextLayout, NeededHeightFollowsTheLineCount) {
    TextMeasurer m;
    const MemoTextStyle style = logMemoStyle();
    TextLayout layout(m, style);
    EXPECT_DOUBLE_EQ(layout.lineHeight(), 12.72);
    struct Case {
        int lines;
        double height; // 12.72 n + 2, rounded half to even
    };
    const Case cases[] = {{0, 2}, {1, 15}, {2, 27}, {3, 40}, {75, 956}, {79, 1007}};
    for (const auto& c : cases) {
        QStringList paragraphs;
        for (int i = 0; i < c.lines; ++i)
            paragraphs.append(QStringLiteral("linha %1").arg(i));
        EXPECT_EQ(layout.neededHeight(paragraphs, kLogMemoWidth), c.height) << c.lines << " lines";
    }
}

TEST(TextLayout, HalvesRoundToEven) {
    TextMeasurer m;
    // 12 pt: text height 16 px; with a line spacing of 0.5 and no gaps a
    // line needs 16.5.
    MemoTextStyle style = logMemoStyle();
    style.font = arial(16, true);
    style.lineSpacing = 0.5;
    style.gapY = 0;
    TextLayout layout(m, style);
    // one line: 16.5 -> 16 (even), three lines: 49.5 -> 50 (even)
    EXPECT_EQ(layout.neededHeight({QStringLiteral("a")}, 600), 16);
    EXPECT_EQ(
        layout.neededHeight({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 600),
        50);
}

TEST(TextLayout, WrapsAtTheLastSpaceOrCharacterWise) {
    TextMeasurer m;
    const MemoTextStyle style = logMemoStyle();
    TextLayout layout(m, style);
    const MeasuredFont& font = layout.font();
    // A memo exactly as wide as "aaaa bbbb" plus the gaps.
    const QString twoWords = QStringLiteral("aaaa bbbb");
    const double width = advanceOf(m, font, twoWords) / 6.25 + 2 * style.gapX;

    auto texts = [&](const QStringList& paragraphs, double w) {
        QStringList out;
        for (const LineSpan& l : layout.wrap(paragraphs, w))
            out.append(paragraphs.at(l.paragraph).isEmpty()
                           ? QStringLiteral(" ")
                           : paragraphs.at(l.paragraph).mid(l.start, l.length));
        return out;
    };
    // Narrower than the text: it wraps at the space, which is dropped.
    EXPECT_EQ(texts({twoWords}, width - 0.01), (QStringList{"aaaa", "bbbb"}));
    EXPECT_EQ(texts({twoWords}, width + 0.01), (QStringList{twoWords}));
    // A space that overflows ends the line.
    EXPECT_EQ(texts({QStringLiteral("aaaa bbbb cc")}, width + 0.01),
              (QStringList{"aaaa bbbb", "cc"}));
    // A word wider than the memo is cut character-wise.
    const double fourA = advanceOf(m, font, QStringLiteral("aaaa")) / 6.25 + 2 * style.gapX + 0.01;
    EXPECT_EQ(texts({QStringLiteral("aaaaaaaaaa")}, fourA), (QStringList{"aaaa", "aaaa", "aa"}));
    // A character wider than the line stands alone on its line.
    EXPECT_EQ(texts({QStringLiteral("WWW")}, 2 * style.gapX + 1), (QStringList{"W", "W", "W"}));
    // Empty paragraphs are a line of a space; without word wrap one line each.
    EXPECT_EQ(texts({QString(), QStringLiteral("x")}, width), (QStringList{" ", "x"}));
    MemoTextStyle noWrap = style;
    noWrap.wordWrap = false;
    TextLayout unwrapped(m, noWrap);
    EXPECT_EQ(unwrapped.wrap({QStringLiteral("aaaa bbbb cccc dddd")}, 10).size(), 1u);
}

TEST(TextLayout, ParagraphsLongerThanTheBufferAreMeasuredInPieces) {
    TextMeasurer m;
    const MemoTextStyle style = logMemoStyle();
    TextLayout layout(m, style);
    // 40,000 characters of "word " in one paragraph, and one word of
    // 70,000 characters: both pass the 32768-entry buffer.
    QString words;
    while (words.size() < 40000)
        words += QStringLiteral("word ");
    const auto lines = layout.wrap({words}, kLogMemoWidth);
    ASSERT_GT(lines.size(), 1u);
    qsizetype covered = 0;
    for (const LineSpan& l : lines) {
        EXPECT_LE(l.width600, (kLogMemoWidth - 4) * 6.25 + 1e-9);
        covered += l.length;
    }
    // Every character is on a line except the dropped break spaces.
    EXPECT_EQ(covered + static_cast<qsizetype>(lines.size()) - 1, words.size());

    const QString longWord(70000, QLatin1Char('x'));
    const auto cut = layout.wrap({longWord}, kLogMemoWidth);
    qsizetype total = 0;
    for (const LineSpan& l : cut)
        total += l.length;
    EXPECT_EQ(total, longWord.size());
    const double perLine = (kLogMemoWidth - 4) * 6.25 / layout.font().advance(u'x');
    EXPECT_EQ(cut.front().length, static_cast<qsizetype>(perLine));
}

TEST(TextLayout, TakingAPartKeepsWholeLinesAndReportsTheLeftover) {
    TextMeasurer m;
    const MemoTextStyle style = logMemoStyle();
    TextLayout layout(m, style);
    QStringList paragraphs;
    for (int i = 1; i <= 10; ++i)
        paragraphs.append(QStringLiteral("linha %1").arg(i));

    // Height 100: text area 98, (98 + 1) / 12.72 = 7.78 -> 7 lines.
    TextPart part = layout.takePart(paragraphs, kLogMemoWidth, 100);
    EXPECT_EQ(part.lineCount, 7);
    EXPECT_EQ(part.lines.first(), "linha 1");
    EXPECT_EQ(part.lines.last(), "linha 7");
    EXPECT_EQ(part.remaining, (QStringList{"linha 8", "linha 9", "linha 10"}));
    EXPECT_NEAR(part.leftover, 99 - 7 * 12.72, 1e-9);

    // No line fits: the whole height is the leftover.
    part = layout.takePart(paragraphs, kLogMemoWidth, 5);
    EXPECT_EQ(part.lineCount, 0);
    EXPECT_EQ(part.leftover, 5);
    EXPECT_EQ(part.remaining, paragraphs);

    // An exact fit reports 0.0001: 2 lines need 25.44 of text area + 1.
    part = layout.takePart(paragraphs, kLogMemoWidth, 2 * 12.72 + 2 - 1);
    EXPECT_EQ(part.lineCount, 2);
    EXPECT_EQ(part.leftover, 0.0001);

    // A cut inside a paragraph continues after the break space.
    const QString para = QStringLiteral("aaaa bbbb cccc");
    const double width = advanceOf(m, layout.font(), QStringLiteral("aaaa")) / 6.25 + 4 + 0.01;
    part = layout.takePart({para}, width, 14);
    EXPECT_EQ(part.lines, (QStringList{"aaaa"}));
    EXPECT_EQ(part.remaining, (QStringList{"bbbb cccc"}));
}

// A text split page after page from a place in it gives the parts that
// splitting the rest again as a text on every page gives, at any length.
TEST(TextLayout, PartsTakenFromAPlaceAreThePartsOfTheRestTakenAsAText) {
    TextMeasurer m;
    MemoTextStyle style = logMemoStyle();
    TextLayout layout(m, style);
    QString longParagraph;
    for (int i = 0; i < 400; ++i)
        longParagraph +=
            QStringLiteral("palavra%1 ").arg(i) + (i % 7 == 0 ? QStringLiteral(" ") : QString());
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"short lines", QStringLiteral("um\r\ndois\r\ntr\u00eas\r\nquatro\r\ncinco\r\nseis")},
        {"one long paragraph", longParagraph},
        {"blank lines between and at the end",
         QStringLiteral("a\r\n\r\n\r\n") + longParagraph + QStringLiteral("\r\n\r\n\r\n")},
        {"double blanks at breaks",
         QString(longParagraph).replace(QStringLiteral(" "), QStringLiteral("  "))},
        {"a word wider than the memo", QString(3000, QLatin1Char('W')) + QStringLiteral(" fim")},
        {"only line breaks", QStringLiteral("\r\n\r\n\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const double height : {5.0, 27.0, 60.0, 130.0}) {
            SCOPED_TRACE(height);
            RemainingText from = RemainingText::of(c.text);
            QString restAsText = c.text;
            for (int page = 0; page < 10000; ++page) {
                const TextPart byPlace = layout.takePart(from, kLogMemoWidth, height);
                const TextPart byText =
                    layout.takePart(splitParagraphs(restAsText), kLogMemoWidth, height);
                ASSERT_EQ(byPlace.lines, byText.lines) << "page " << page;
                ASSERT_EQ(byPlace.leftover, byText.leftover);
                ASSERT_EQ(byPlace.hasRest, !byText.remaining.isEmpty());
                if (!byPlace.hasRest || byPlace.lineCount == 0)
                    break;
                restAsText = byText.remaining.join(QStringLiteral("\r\n"));
                from = byPlace.rest;
                ASSERT_EQ(from.toParagraphs(), splitParagraphs(restAsText));
            }
        }
    }
}

TEST(TextLayout, SplitsParagraphsAtEveryKindOfLineBreak) {
    EXPECT_EQ(splitParagraphs(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitParagraphs(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitParagraphs(QStringLiteral("a\r\n")), (QStringList{"a"}));
    EXPECT_TRUE(splitParagraphs(QString()).isEmpty());
}

} // namespace
} // namespace qir::report
