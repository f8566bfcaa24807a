#pragma once

#include "report/template/TemplateObjects.h"

#include <QString>

namespace qir::report {

// An object as one output of its band shows it: the template object, where
// it stands in that output and, for a memo, the text it shows there. A band
// split over pages shows an object at other places and with parts of its
// text, while the template object stays as it is.
struct PlacedObject {
    const TbndView* view = nullptr;
    double top = 0;
    double height = 0;
    QString text; // memos only

    // The object where it stands, with its own text.
    static PlacedObject asItStands(const TbndView& view) {
        const auto* memo = dynamic_cast<const TbndMemoView*>(&view);
        return {&view, view.top, view.height, memo ? memo->text() : QString()};
    }
    double bottom() const { return top + height; }
};

} // namespace qir::report
