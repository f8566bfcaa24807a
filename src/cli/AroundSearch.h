#pragma once

#include <QString>

namespace qir {
class TdmLog;
}

namespace qir::cli {

// The statement of `search --around ID`: the entries of every user within
// `minutes` of entry ID's date and time, read from the log database (`dm`
// connected). Throws qir::Error "No log entry has ID <ID>" when there is none,
// and "Log entry <ID> has no date and time" when its stamp is null.
QString aroundSearchStatement(TdmLog& dm, double id, int minutes);

} // namespace qir::cli
