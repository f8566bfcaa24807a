#pragma once

#include "report/template/TemplateObjects.h"
#include "report/text/RemainingText.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// Line breaking, needed height and the division of a memo's text for split
// bands. Widths are measured at 600 dpi; heights are pixels at 96 dpi.
namespace qir::report {

class TextMeasurer;
class MeasuredFont;

// The memo properties that decide where lines break and how they are drawn;
// prepared pages keep one of these per distinct memo look.
struct MemoTextStyle {
    TbndFont font;
    TbndFrame frame;
    double gapX = 2;
    double gapY = 1;
    double lineSpacing = 2;
    double charSpacing = 0;
    double paragraphGap = 0;
    bool wordWrap = true;
    bool clipped = true;
    bool allowExpressions = true;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    QString fillColor = QStringLiteral("clNone");

    static MemoTextStyle of(const TbndMemoView& memo);
    bool operator==(const MemoTextStyle&) const = default;
};

// One line of laid-out text: a span of one paragraph.
struct LineSpan {
    int paragraph = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    double width600 = 0; // advance of the span at 600 dpi
};

struct TextPart {
    QStringList lines;     // the lines that fit, for this part
    QStringList remaining; // the rest, as paragraphs (the list form of takePart only)
    // The rest, taken up on the next page (the position form of takePart).
    // It is what the rest would be as a text split again into paragraphs:
    // a text drops one empty last line (its closing line break).
    RemainingText rest;
    bool hasRest = false; // whether lines are left, even only an empty one
    double leftover = 0;  // height below the last line that fit
    int lineCount = 0;
};

class TextLayout {
public:
    TextLayout(TextMeasurer& measurer, const MemoTextStyle& style);

    // Text area of a memo of this width/height (pixels at 96 dpi).
    double textAreaWidth(double memoWidth) const;
    double textAreaHeight(double memoHeight) const;
    // Font's text height at 96 dpi + LineSpacing.
    double lineHeight() const;

    // Paragraphs are the memo's lines; an empty one is a line of a space.
    // Without word wrap every paragraph is one line.
    std::vector<LineSpan> wrap(const QStringList& paragraphs, double memoWidth);
    // Number of lines × line height (less a negative LineSpacing once).
    double textHeight(int lineCount) const;
    // Text height + gaps + frame, rounded half to even.
    double neededHeight(const QStringList& paragraphs, double memoWidth);
    // The lines that fit into a memo of this height; the leftover height is
    // the whole height when none fits and 0.0001 for an exact fit.
    TextPart takePart(const QStringList& paragraphs, double memoWidth, double memoHeight);
    // The same from a place in a text: lays out only the lines that fit
    // (and one more), so a split over many pages takes time in proportion to
    // the text, not to its square. Fills `rest`, not `remaining`.
    TextPart takePart(const RemainingText& from, double memoWidth, double memoHeight);

    const MeasuredFont& font() const { return *font_; }

private:
    // Appends the lines of one paragraph to `out`, stopping once `out`
    // holds `maxLines` lines.
    void wrapParagraph(QStringView text, int paragraph, double available600,
                       std::vector<LineSpan>& out, std::size_t maxLines = SIZE_MAX);

    TextMeasurer& measurer_;
    const MemoTextStyle& style_;
    const MeasuredFont* font_;
};

// A memo's text split into its lines at CR LF, CR or LF.
QStringList splitParagraphs(const QString& text);

} // namespace qir::report
