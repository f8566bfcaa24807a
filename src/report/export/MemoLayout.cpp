/*
 * Turns an export memo into what the drawing targets need: a 600-dpi font, the engine's own broken
 * lines, the engine style rebuilt from export properties, and the memo's text area inside its gaps
 * and half frame lines. breakingStyle supplies the style to engineLines when only an ExportObject
 * is known. layoutMemo and linesTop then place the memo's stored lines vertically, and placeLine
 * gives each line's start and space stretch in 600-dpi units.
 */
#include "report/export/MemoLayout.h"

#include "report/template/ReportUnits.h"

#include <cmath>

namespace qir::exports {

QFont layoutFont(const ObjectFont& font) {
    QFont f(font.family);
    // With the header's 600 dpi, 8 pt gives 8 * 600 / 72 = 66.67, rounded to a pixel size of 67.
    f.setPixelSize(static_cast<int>(std::lround(font.pointSize * report::kTextDpi / 72.0)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false); // advances add up character by character, as measured
    return f;
}

std::vector<TextLine> engineLines(report::TextMeasurer& measurer,
                                  const report::MemoTextStyle& style, const QString& text,
                                  double memoWidth) {
    std::vector<TextLine> lines;
    // Empty text yields no lines at all, not one empty line.
    if (text.isEmpty())
        return lines;
    const QStringList paragraphs = report::splitParagraphs(text);
    report::TextLayout layout(measurer, style);
    const auto spans = layout.wrap(paragraphs, memoWidth);
    lines.reserve(spans.size());
    static const QString space(QLatin1Char(' '));
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const report::LineSpan& span = spans[i];
        // An empty paragraph's line text is cut from a one-space string instead.
        const QString& paragraph =
            paragraphs.at(span.paragraph).isEmpty() ? space : paragraphs.at(span.paragraph);
        // For spans of paragraphs 0, 0 and 1, the first line starts its paragraph, the second ends
        // it, and the third does both.
        const bool ends = i + 1 == spans.size() || spans[i + 1].paragraph != span.paragraph;
        lines.push_back(
            {paragraph.mid(span.start, span.length), span.width600, span.start == 0, ends});
    }
    return lines;
}

report::MemoTextStyle breakingStyle(const ExportObject& memo) {
    report::MemoTextStyle style;
    style.font.name = memo.font.family;
    // The template's 96-dpi pixel height for the point size (8 pt: 11).
    style.font.height = static_cast<int>(std::lround(memo.font.pointSize * 96.0 / 72.0));
    style.font.bold = memo.font.bold;
    style.font.italic = memo.font.italic;
    style.font.underline = memo.font.underline;
    style.frame.width = memo.frame.width;
    const auto frameLine = [](bool present, report::FrameLine line) {
        return present ? static_cast<unsigned>(line) : 0u;
    };
    // Each present side adds its FrameLine bit and each absent one adds 0, so typ holds exactly
    // the sides drawn.
    style.frame.typ = frameLine(memo.frame.left, report::FrameLine::Left) |
                      frameLine(memo.frame.right, report::FrameLine::Right) |
                      frameLine(memo.frame.top, report::FrameLine::Top) |
                      frameLine(memo.frame.bottom, report::FrameLine::Bottom);
    style.gapX = memo.gapX;
    style.gapY = memo.gapY;
    style.lineSpacing = memo.lineSpacing;
    style.charSpacing = memo.charSpacing;
    style.paragraphGap = memo.paragraphGap;
    style.wordWrap = memo.wordWrap;
    return style;
}

QRectF memoTextArea(const ExportObject& memo) {
    const FrameLines& fr = memo.frame;
    const double half = fr.width / 2.0;
    const double left = memo.gapX + (fr.left ? half : 0.0);
    const double right = memo.gapX + (fr.right ? half : 0.0);
    const double top = memo.gapY + (fr.top ? half : 0.0);
    const double bottom = memo.gapY + (fr.bottom ? half : 0.0);
    return memo.rect.adjusted(left, top, -right, -bottom);
}

MemoLayout layoutMemo(const ExportObject& memo) {
    MemoLayout layout;
    layout.textArea = memoTextArea(memo);
    layout.lineHeight =
        layoutFont(memo.font).pixelSize() / report::kTextToScreen + memo.lineSpacing;
    return layout;
}

double linesTop(const ExportObject& memo, const MemoLayout& layout) {
    const QRectF& area = layout.textArea;
    // Bottom and centre alignment start above the area's bottom by this height: an area 100 high
    // holding three lines of 12 puts centred text at top + (100 - 36) / 2 = top + 32. Text taller
    // than the area starts above the area.
    const double textHeight = double(memo.lines.size()) * layout.lineHeight;
    switch (memo.vAlign) {
    case VerticalAlignment::Bottom:
        return area.bottom() - textHeight;
    case VerticalAlignment::Center:
        return area.top() + (area.height() - textHeight) / 2.0;
    case VerticalAlignment::Top:
        break;
    }
    return area.top();
}

LinePlacement placeLine(const ExportObject& memo, const TextLine& line, double areaWidth600) {
    // Negative when the line is wider than the area, which moves right and centred lines left of
    // the area's edge.
    const double spare = areaWidth600 - line.width600;
    LinePlacement placement;
    switch (memo.hAlign) {
    case HorizontalAlignment::Left:
        if (line.startsParagraph)
            placement.x = memo.paragraphGap * report::kTextToScreen;
        break;
    case HorizontalAlignment::Right:
        placement.x = spare;
        break;
    case HorizontalAlignment::Center:
        placement.x = spare / 2.0;
        break;
    case HorizontalAlignment::Block:
        // The spare width is spread evenly over the spaces, e.g. 60 over 3 spaces gives 20 each; x
        // stays 0, so justified lines get no indent.
        if (const qsizetype spaces = line.text.count(QLatin1Char(' '));
            !line.endsParagraph && spare > 0 && spaces > 0)
            placement.spaceStretch = spare / double(spaces);
        break;
    }
    return placement;
}

} // namespace qir::exports
