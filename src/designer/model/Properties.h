#pragma once

#include "designer/model/DesignDocument.h"

#include <QVariant>

// The properties the side panel shows, read and changed one at a time. Each
// change is checked against what the engine can print first; a refusal
// throws EditRefused naming the property and leaves the template as it was.
namespace qir::designer {

enum class ObjectProperty {
    Text,        // QString, lines joined by '\n'
    FontName,    // QString: a family the report's fonts resolve
    FontHeight,  // int: pixels at 96 dpi
    Bold,        // bool
    Italic,      // bool
    Underline,   // bool
    FontColor,   // QString colour name ("clBlack", "#rrggbb")
    FillColor,   // QString colour name, "clNone" for none
    FrameLines,  // int: report::FrameLine flags
    FrameWidth,  // double, pixels
    FrameColor,  // QString colour name
    HAlign,      // int: report::HAlign
    VAlign,      // int: report::VAlign
    WordWrap,    // bool
    Stretch,     // int: report::StretchMode
    FormatKind,  // int: report::DisplayKind
    FormatText,  // QString
    PictureScale // int: report::PictureScale
};

enum class BandProperty {
    Height,       // double, pixels
    Condition,    // QString: group headers
    Stretched,    // bool
    StartNewPage, // bool
};

enum class PageProperty {
    PaperWidth,   // double, mm (portrait)
    PaperHeight,  // double, mm (portrait)
    Orientation,  // int: report::Orientation
    LeftMargin,   // double, mm
    RightMargin,  // double, mm
    TopMargin,    // double, mm
    BottomMargin, // double, mm
};

// The property's name as the refusal names its field.
QString fieldName(ObjectProperty p);
QString fieldName(BandProperty p);
QString fieldName(PageProperty p);

// Whether `view` has the property (memos have the text ones, lines the
// frame's width and colour, pictures the scaling).
bool hasProperty(const report::TbndView& view, ObjectProperty p);
QVariant propertyValue(const report::TbndView& view, ObjectProperty p);
QVariant propertyValue(const report::TbndBand& band, BandProperty p);
QVariant propertyValue(const report::TbndReportPage& page, PageProperty p);

// One command each, over every object of `refs` that has the property.
void setObjectProperty(DesignDocument& document, const std::vector<ObjectRef>& refs,
                       ObjectProperty p, const QVariant& value);
void setBandProperty(DesignDocument& document, const QString& band, BandProperty p,
                     const QVariant& value);
// Band widths follow the data area's width.
void setPageProperty(DesignDocument& document, PageProperty p, const QVariant& value);

// The band's height limits: not above its lowest object's bottom (objects
// would stand outside it), not over the page's data area.
double minimumBandHeight(const report::TbndBand& band);
double maximumBandHeight(const DesignDocument& document);

} // namespace qir::designer
