/*
 * Lays out a memo's text using advances from the text measurer. splitParagraphs cuts the text at
 * line breaks, and wrapParagraph turns one paragraph into LineSpans by adding up advances at 600
 * dpi against the width of the text area. wrap, neededHeight and the two takePart overloads are
 * built on top of it. Widths come from the style's gaps and frame lines, and heights from the
 * measured font's line height plus the style's line spacing. The RemainingText overload of
 * takePart wraps at most one line more than fits and records where the rest begins, so a band
 * split over many pages resumes from that place; the list overload turns that place back into
 * paragraphs.
 */
#include "report/text/TextLayout.h"

#include "report/template/ReportUnits.h"
#include "report/text/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace qir::report {

// Copies only the properties that affect layout and drawing, so two memos with the same look
// compare equal through the defaulted operator==.
MemoTextStyle MemoTextStyle::of(const TbndMemoView& memo) {
    MemoTextStyle s;
    s.font = memo.font;
    s.frame = memo.frame;
    s.gapX = memo.gapX;
    s.gapY = memo.gapY;
    s.lineSpacing = memo.lineSpacing;
    s.charSpacing = memo.charSpacing;
    s.paragraphGap = memo.paragraphGap;
    s.wordWrap = memo.wordWrap;
    s.clipped = memo.clipped;
    s.allowExpressions = memo.allowExpressions;
    s.hAlign = memo.hAlign;
    s.vAlign = memo.vAlign;
    s.fillColor = memo.fillColor;
    return s;
}

// A CR directly followed by LF is one break, so "a\r\nb" gives two paragraphs while "a\n\rb" gives
// three (a, empty, b); an empty text gives an empty list.
QStringList splitParagraphs(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    // Only text after the last break becomes a paragraph, so a closing break adds nothing: "a\n"
    // gives just "a", and "a\n\n" gives "a" and one empty paragraph.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// Holds the style by reference, so the MemoTextStyle passed in must outlive the layout; the font
// is resolved once, here, and the measurer's FontError reaches the caller.
TextLayout::TextLayout(TextMeasurer& measurer, const MemoTextStyle& style)
    : measurer_(measurer), style_(style), font_(&measurer.font(style.font)) {}

// Each side loses its gap, plus half the frame width when that frame line is set; e.g. width 100,
// gapX 2 and a 1-wide frame on both sides give 100 − 4 − 0.5 − 0.5 = 95.
double TextLayout::textAreaWidth(double memoWidth) const {
    double w = memoWidth - 2 * style_.gapX;
    if (style_.frame.has(FrameLine::Left))
        w -= style_.frame.width / 2;
    if (style_.frame.has(FrameLine::Right))
        w -= style_.frame.width / 2;
    return w;
}

double TextLayout::textAreaHeight(double memoHeight) const {
    double h = memoHeight - 2 * style_.gapY;
    if (style_.frame.has(FrameLine::Top))
        h -= style_.frame.width / 2;
    if (style_.frame.has(FrameLine::Bottom))
        h -= style_.frame.width / 2;
    return h;
}

double TextLayout::lineHeight() const {
    return font_->lineTextHeight() + style_.lineSpacing;
}

// A negative spacing is added back once, so 3 lines with text height 10 and spacing −2 take 3 × 8
// + 2 = 26.
double TextLayout::textHeight(int lineCount) const {
    double h = lineCount * lineHeight();
    if (style_.lineSpacing < 0)
        h -= style_.lineSpacing;
    return h;
}

// The first line has paragraphGap less room, converted to 600 dpi like charSpacing, and every
// later line has the full width; maxLines lets takePart stop early, and a call on a full `out`
// adds nothing.
void TextLayout::wrapParagraph(QStringView text, int paragraph, double available600,
                               std::vector<LineSpan>& out, std::size_t maxLines) {
    if (out.size() >= maxLines)
        return;
    const double charSpacing600 = style_.charSpacing * kTextToScreen;
    const double firstLineAvailable = available600 - style_.paragraphGap * kTextToScreen;
    const qsizetype n = text.size();
    // Without word wrap the whole paragraph is one span, whose width is the sum of all its
    // advances however wide that is.
    if (!style_.wordWrap) {
        double width = 0;
        for (qsizetype from = 0; from < n; from += TextMeasurer::kBufferSize) {
            const qsizetype count = std::min<qsizetype>(TextMeasurer::kBufferSize, n - from);
            const double* adv = measurer_.measure(*font_, text, from, count, charSpacing600);
            for (qsizetype i = 0; i < count; ++i)
                width += adv[i];
        }
        out.push_back({paragraph, 0, n, width});
        return;
    }

    // Walk the paragraph in buffer-sized pieces. A line's width since its
    // last space is kept apart so that a break at that space needs no
    // second measurement.
    qsizetype lineStart = 0;
    // −1 means no space seen yet; lastSpace < lineStart later also means the last space belongs to
    // an earlier line, so the current line has no break point.
    qsizetype lastSpace = -1;
    double lineWidth = 0;       // from lineStart to the current character
    double widthToSpace = 0;    // from lineStart up to (excluding) lastSpace
    double widthAfterSpace = 0; // from lastSpace + 1 to the current character
    bool firstLine = true;
    for (qsizetype from = 0; from < n; from += TextMeasurer::kBufferSize) {
        const qsizetype count = std::min<qsizetype>(TextMeasurer::kBufferSize, n - from);
        const double* adv = measurer_.measure(*font_, text, from, count, charSpacing600);
        for (qsizetype k = 0; k < count; ++k) {
            if (out.size() >= maxLines)
                return;
            const qsizetype i = from + k;
            const double a = adv[k];
            const double available = firstLine ? firstLineAvailable : available600;
            const bool isSpace = text.at(i) == QLatin1Char(' ');
            // The break point is recorded before the space's own advance is counted, so
            // widthToSpace excludes the space.
            if (isSpace) {
                lastSpace = i;
                widthToSpace = lineWidth;
                widthAfterSpace = 0;
            }
            // Overflow is tested before the current advance is added; in every branch except the
            // lone-character one, the current character goes to the next line, not to the one
            // being closed.
            if (lineWidth + a > available) {
                firstLine = false;
                if (lastSpace == i) {
                    // The space that overflows ends the line and is dropped.
                    out.push_back({paragraph, lineStart, i - lineStart, widthToSpace});
                    lineStart = i + 1;
                    lineWidth = 0;
                    widthAfterSpace = 0;
                    continue;
                }
                if (lastSpace < lineStart) {
                    if (i == lineStart) {
                        // A character wider than the line stands alone.
                        out.push_back({paragraph, lineStart, 1, a});
                        lineStart = i + 1;
                        lineWidth = 0;
                        continue;
                    }
                    // No space in the line: the word is cut before the current character; e.g.
                    // "abcdef" with advances of 10 and room 35 gives "abc" (30), and "d" starts
                    // the next line.
                    out.push_back({paragraph, lineStart, i - lineStart, lineWidth});
                    lineStart = i;
                    lineWidth = 0;
                } else {
                    // Break at the last space: the line ends before the space, and the characters
                    // after it, already counted in widthAfterSpace, open the next line; e.g. "ab
                    // cd" with advances of 10 and room 45 emits "ab" (20) at "d", and "c" carries
                    // over with width 10.
                    out.push_back({paragraph, lineStart, lastSpace - lineStart, widthToSpace});
                    lineStart = lastSpace + 1;
                    lineWidth = widthAfterSpace;
                }
                // After the break the width since the last space equals the new line's width, and
                // any carried lastSpace now lies before lineStart, so it no longer counts as a
                // break point.
                widthAfterSpace = lineWidth;
                // The word carried over may itself be too wide with this
                // character: cut it before the character.
                if (lineWidth + a > available600 && i > lineStart) {
                    out.push_back({paragraph, lineStart, i - lineStart, lineWidth});
                    lineStart = i;
                    lineWidth = 0;
                    widthAfterSpace = 0;
                }
            }
            if (!isSpace)
                widthAfterSpace += a;
            lineWidth += a;
        }
    }
    if (out.size() >= maxLines)
        return;
    // Text after the last break becomes the final span; the other two conditions give an empty
    // paragraph, which adds no span in the loop, its one empty line.
    if (lineStart < n || out.empty() || out.back().paragraph != paragraph)
        out.push_back({paragraph, lineStart, n - lineStart, lineWidth});
}

// Span paragraph indices are positions in `paragraphs`; an empty paragraph's span covers the
// substituted space, so its width is one space's advance.
std::vector<LineSpan> TextLayout::wrap(const QStringList& paragraphs, double memoWidth) {
    const double available600 = textAreaWidth(memoWidth) * kTextToScreen;
    std::vector<LineSpan> lines;
    static const QString space(QLatin1Char(' '));
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QString& text = paragraphs.at(p).isEmpty() ? space : paragraphs.at(p);
        wrapParagraph(text, p, available600, lines);
    }
    return lines;
}

double TextLayout::neededHeight(const QStringList& paragraphs, double memoWidth) {
    const auto lines = wrap(paragraphs, memoWidth);
    // E.g. 3 lines of height 12, gapY 1 and no frame lines give 36 + 2 = 38; a raw 38.5 would
    // round to 38.
    double h = textHeight(static_cast<int>(lines.size())) + 2 * style_.gapY;
    if (style_.frame.has(FrameLine::Top))
        h += (style_.frame.width - 1) / 2;
    if (style_.frame.has(FrameLine::Bottom))
        h += style_.frame.width / 2;
    return std::nearbyint(h); // the default rounding mode: halves to even
}

// The rest starts at paragraph 0, offset 0, and runs to the last paragraph.
RemainingText RemainingText::of(const QString& text) {
    RemainingText rest;
    rest.paragraphs = splitParagraphs(text);
    rest.end = static_cast<int>(rest.paragraphs.size());
    return rest;
}

// Only the paragraph at the resume point is cut at `offset`; later ones are returned whole. `p`
// must index `paragraphs`.
QStringView RemainingText::paragraphView(int p) const {
    const QString& text = paragraphs.at(p);
    return p == paragraph ? QStringView(text).mid(offset) : QStringView(text);
}

QStringList RemainingText::toParagraphs() const {
    QStringList list;
    for (int p = paragraph; p < end; ++p)
        list.append(paragraphView(p).toString());
    return list;
}

// Delegates to the position overload and converts its rest into a list; `rest` is then cleared, so
// that only `remaining` describes what is left.
TextPart TextLayout::takePart(const QStringList& paragraphs, double memoWidth, double memoHeight) {
    RemainingText from;
    from.paragraphs = paragraphs;
    from.end = static_cast<int>(paragraphs.size());
    TextPart part = takePart(from, memoWidth, memoHeight);
    if (part.hasRest) {
        part.remaining = part.rest.toParagraphs();
        // The list form keeps an empty last paragraph that the text form drops.
        if (part.rest.end < from.end || part.rest.isEmpty())
            part.remaining.append(QString());
    }
    part.rest = {};
    return part;
}

TextPart TextLayout::takePart(const RemainingText& from, double memoWidth, double memoHeight) {
    // E.g. memo height 40, gapY 1 and no frame give a text area of 38 and room 39; with line
    // height 12, three lines fit.
    const double room = textAreaHeight(memoHeight) + 1;
    const double lh = lineHeight();
    const int fitting = room > 0 ? static_cast<int>(std::trunc(room / lh)) : 0;

    // The lines that fit and the first that does not, which tells where the
    // rest begins.
    static const QString space(QLatin1Char(' '));
    const auto textOf = [&](int p) {
        const QStringView view = from.paragraphView(p);
        return view.isEmpty() ? QStringView(space) : view;
    };
    std::vector<LineSpan> lines;
    const double available600 = textAreaWidth(memoWidth) * kTextToScreen;
    // One line beyond those that fit is wrapped, because its start tells where the rest begins;
    // wrapping stops once it has that many spans, so each page costs what it shows.
    const std::size_t wanted = static_cast<std::size_t>(std::max(fitting, 0)) + 1;
    for (int p = from.paragraph; p < from.end && lines.size() < wanted; ++p)
        wrapParagraph(textOf(p), p, available600, lines, wanted);
    // Fewer spans than the lines that fit means the whole rest fits and no rest is set.
    const int fit = std::clamp(fitting, 0, static_cast<int>(lines.size()));

    TextPart part;
    part.lineCount = fit;
    for (int i = 0; i < fit; ++i) {
        const LineSpan& l = lines[static_cast<std::size_t>(i)];
        part.lines.append(textOf(l.paragraph).mid(l.start, l.length).toString());
    }
    if (fit < static_cast<int>(lines.size())) {
        const LineSpan& next = lines[static_cast<std::size_t>(fit)];
        const QStringView view = from.paragraphView(next.paragraph);
        // `start` counts from the view, which for the paragraph at the resume point already skips
        // from.offset, so that offset is added back when the rest is stored; a space at a
        // paragraph's very start is text, not a break, and is kept.
        qsizetype start = next.start;
        // The space a line was broken at does not begin the next one.
        if (next.start > 0 && next.start < view.size() && view.at(next.start) == QLatin1Char(' '))
            ++start;
        part.hasRest = true;
        part.rest.paragraphs = from.paragraphs;
        part.rest.paragraph = next.paragraph;
        // E.g. from.offset 50 and next.start 20 in the same paragraph give a rest offset of 70, or
        // 71 when a break space is skipped.
        part.rest.offset = (next.paragraph == from.paragraph ? from.offset : 0) + start;
        part.rest.end = from.end;
        // As a text the rest loses an empty last line.
        if (part.rest.end - 1 > part.rest.paragraph) {
            if (part.rest.paragraphs.at(part.rest.end - 1).isEmpty())
                --part.rest.end;
        } else if (part.rest.paragraphView(part.rest.paragraph).isEmpty()) {
            part.rest.paragraph = part.rest.end;
        }
    }
    if (fit == 0) {
        part.leftover = memoHeight;
    } else {
        // With room 39 and line height 12, three lines fit and leftover is 3; with room 36 it
        // would be exactly 0 and becomes 0.0001.
        part.leftover = room - fit * lh;
        if (part.leftover == 0)
            part.leftover = 0.0001;
    }
    return part;
}

} // namespace qir::report
