#pragma once

#include "designer/model/DesignDocument.h"

#include <QRectF>

// Edits of objects, each one command on the document's stack. Rectangles
// are pixels at 96 dpi relative to the object's band. Objects stay inside
// their band's width and below its top: a move or size past the edge stops
// there.
namespace qir::designer {

enum class NewObject { Memo, Line, Picture };

// The object added, named Memo<N>, Line<N> or Picture<N>. `picture`: the
// PNG or JPEG file of a picture; anything else is refused.
ObjectRef addObject(DesignDocument& document, const QString& band, NewObject kind,
                    const QRectF& rect, const QByteArray& picture = {});
void deleteObjects(DesignDocument& document, const std::vector<ObjectRef>& refs);

// New rectangles for objects, kept inside their bands; `text` names the
// command ("Mover", "Redimensionar", "Alinhar").
void setGeometry(DesignDocument& document, const std::vector<std::pair<ObjectRef, QRectF>>& moves,
                 const QString& text);
void moveBy(DesignDocument& document, const std::vector<ObjectRef>& refs, QPointF delta);
void resizeBy(DesignDocument& document, const std::vector<ObjectRef>& refs, QSizeF delta);

enum class Alignment { Left, Right, Top, Bottom, HorizontalCentre, VerticalCentre };
enum class SameSize { Width, Height, Both };
// To the first object of `refs`, which stays.
void align(DesignDocument& document, const std::vector<ObjectRef>& refs, Alignment how);
void equalSize(DesignDocument& document, const std::vector<ObjectRef>& refs, SameSize how);

// Drawing order within the band: last drawn is in front.
void bringToFront(DesignDocument& document, const std::vector<ObjectRef>& refs);
void sendToBack(DesignDocument& document, const std::vector<ObjectRef>& refs);

// The objects as a template fragment for the clipboard, and pasted from one
// into `band` under new names (shifted by `offset`): the refs pasted.
QByteArray copyObjects(const DesignDocument& document, const std::vector<ObjectRef>& refs);
std::vector<ObjectRef> pasteObjects(DesignDocument& document, const QString& band,
                                    const QByteArray& fragment, QPointF offset = {});

// Positions on a grid of `step` pixels.
double snapped(double value, double step);
QRectF snapped(const QRectF& rect, double step);

} // namespace qir::designer
