#pragma once

#include "core/Error.h"

namespace qir {

// A refusal of the in-memory result set. The message carries the result
// set's name in front, "cdsPesq: Field 'X' not found", as the user sees it.
class DataSetError : public Error {
public:
    using Error::Error;
};

} // namespace qir
