#pragma once

#include "report/export/ExportFilter.h"

#include <QStringList>

namespace qir::exports {

// Plain text on a character grid. The cell of the grid is the average
// character of the document's most used font: an object's column is its
// left edge over the cell width, and its lines are those drawn on the page.
// A text that needs more columns than its object has pushes its right-hand
// neighbours along, so no text is lost. Objects whose tops align form one
// block of lines, as tall as its longest text.
// `Frames` draws lines and frames with '-' and '|'; `EmptyLines` keeps the
// vertical gaps between blocks as empty lines; `DeleteEmptyColumns` removes
// the columns that are blank on every line of the document, keeping one
// blank between texts; a form feed starts each page after the first.
class TextExportFilter : public ExportFilter {
public:
    TextExportFilter();

    QString shortName() const override { return QStringLiteral("txt"); }
    QString description() const override { return QStringLiteral("Text file"); }
    QString defaultExtension() const override { return QStringLiteral(".txt"); }

protected:
    bool carriesPictures() const override { return false; }
    void write(const ExportDocument& document, const std::vector<int>& pages,
               const QString& fileName) override;
};

// One page as text lines on a grid of `cellWidth` x `lineHeight` pixels.
QStringList textPageLines(const std::vector<ExportObject>& objects, double cellWidth,
                          double lineHeight, bool frames, bool emptyLines);

} // namespace qir::exports
