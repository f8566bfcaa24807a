#pragma once

#include <QByteArray>
#include <QString>

namespace qir::exports {

// Plain text exports are written in the system's ANSI code page
// (Windows-1252) or, with `OEMCodepage`, in the console code page 850.
// Characters the code page lacks become '?'.
QByteArray encodeText(const QString& text, bool oemCodePage);

} // namespace qir::exports
