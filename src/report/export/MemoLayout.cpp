#include "report/export/MemoLayout.h"

#include "report/ReportUnits.h"
#include "report/TextMeasurer.h"

#include <cmath>
#include <limits>

namespace qir::exports {

QFont layoutFont(const ObjectFont& font) {
    QFont f(font.family);
    f.setPixelSize(static_cast<int>(std::lround(font.pointSize * report::kTextDpi / 72.0)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false); // advances add up character by character, as measured
    return f;
}

const report::MeasuredFont& measuredFont(const ObjectFont& font) {
    static report::TextMeasurer measurer;
    report::TbndFont engineFont;
    engineFont.name = font.family;
    // The template's 96-dpi pixel height for the point size (8 pt: 11).
    engineFont.height = static_cast<int>(std::lround(font.pointSize * 96.0 / 72.0));
    engineFont.bold = font.bold;
    engineFont.italic = font.italic;
    return measurer.font(engineFont);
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

QStringList wrapParagraph(const QString& paragraph, const report::MeasuredFont& font,
                          double availableWidth, std::vector<double>* lineWidths) {
    const qsizetype n = paragraph.size();
    std::vector<double> advances(static_cast<std::size_t>(n));
    double total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        advances[static_cast<std::size_t>(i)] = font.advance(paragraph.at(i).unicode());
        total += advances[static_cast<std::size_t>(i)];
    }
    QStringList lines;
    auto addLine = [&](qsizetype from, qsizetype to) {
        lines << paragraph.mid(from, to - from);
        if (lineWidths) {
            double w = 0;
            for (qsizetype i = from; i < to; ++i)
                w += advances[static_cast<std::size_t>(i)];
            lineWidths->push_back(w);
        }
    };
    if (total < availableWidth) {
        addLine(0, n);
        return lines;
    }
    qsizetype start = 0;
    while (start < n) {
        double width = 0;
        qsizetype lastSpace = -1;
        qsizetype i = start;
        qsizetype next = n;
        qsizetype end = n;
        for (; i < n; ++i) {
            if (paragraph.at(i) == QLatin1Char(' '))
                lastSpace = i;
            width += advances[static_cast<std::size_t>(i)];
            if (width > availableWidth)
                break;
        }
        if (i < n) {
            if (lastSpace > start) {
                end = lastSpace;
                next = lastSpace + 1;
            } else {
                end = (i == start) ? start + 1 : i;
                next = end;
            }
        }
        addLine(start, end);
        start = next;
    }
    return lines;
}

MemoLayout layoutMemo(const ExportObject& memo) {
    MemoLayout layout;
    layout.textArea = memoTextArea(memo);
    layout.lineHeight =
        layoutFont(memo.font).pixelSize() / report::kTextToScreen + memo.lineSpacing;
    if (memo.text.isEmpty())
        return layout;
    const double available = layout.textArea.width() * report::kTextToScreen;
    const report::MeasuredFont& font = measuredFont(memo.font);
    const QStringList paragraphs = memo.text.split(QLatin1Char('\n'));
    for (QString paragraph : paragraphs) {
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        if (paragraph.isEmpty())
            paragraph = QStringLiteral(" ");
        QStringList lines;
        if (memo.wordWrap) {
            lines = wrapParagraph(paragraph, font, available, &layout.lineWidths);
        } else {
            lines << paragraph;
            std::vector<double> width;
            wrapParagraph(paragraph, font, std::numeric_limits<double>::infinity(), &width);
            layout.lineWidths.push_back(width.front());
        }
        for (qsizetype i = 0; i < lines.size(); ++i)
            layout.paragraphEnds.push_back(i == lines.size() - 1);
        layout.lines << lines;
    }
    return layout;
}

} // namespace qir::exports
