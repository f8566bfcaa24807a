#pragma once

#include "designer/model/DesignDocument.h"

// Edits of bands, each one command. A new band goes where its kind stands in
// the engine's order: a group header above the data band, a group footer
// below it, a data header or footer next to it.
namespace qir::designer {

// The band added, named by its kind (GroupHeader<N>, ...). A second page
// header or footer or data band is refused.
QString addBand(DesignDocument& document, report::BandKind kind, double height = 22.67718);
void removeBand(DesignDocument& document, const QString& band);
// Its objects, geometry and name stay; a kind the page has one of already is
// refused, and a group header's condition is asked for by the caller.
void setBandKind(DesignDocument& document, const QString& band, report::BandKind kind,
                 const QString& condition = {});

// The kind's name as the designer shows it ("Cabeçalho de página", ...).
QString bandKindName(report::BandKind kind);

} // namespace qir::designer
