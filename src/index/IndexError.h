#pragma once

#include "core/Error.h"

namespace qir::index {

// The content index file could not be read or written; the message names
// the file and SQLite's reason.
class IndexError : public Error {
public:
    using Error::Error;
};

} // namespace qir::index
