#pragma once

#include <QString>
#include <QStringView>

namespace qir::exports {

// A field of a delimited text (CSV, tab-separated clipboard rows) as
// spreadsheets read it: quoted, with each quote inside doubled, when it
// holds the separator, a quote or a line break, or when `always`; as it is
// otherwise.
QString csvField(QString text, QStringView separator, bool always = false);

} // namespace qir::exports
