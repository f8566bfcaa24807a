#pragma once

#include <QString>
#include <optional>

namespace qir::rs {
class ResultSet;
}

namespace qir::ui {

// Where "&Exportar XML" writes: Log.xml in the user's files folder
// (qir::userFilesDir(): the executable's folder when it is the user's own,
// else ~/.local/share/qirlog), in native form; the message box says it.
QString logXmlFileName();

// The work behind "&Exportar XML": writes the data packet of `set` to
// logXmlFileName(), replacing the previous file only once the new one is
// complete. Returns the full file name written, or nothing (no file touched,
// nothing to tell the user) when the set is closed or holds no row. Throws
// "Delayed fetching not supported for XML." while a text is pending, or
// "Cannot create file "<name>". <reason>"; the previous file then stays whole.
// The set keeps its rows, current row and sort field.
std::optional<QString> exportLogXml(const rs::ResultSet& set);

// The information message shown after a successful export.
QString logXmlGeneratedMessage(const QString& fileName);

} // namespace qir::ui
