#pragma once

#include "core/Error.h"

#include <QString>

namespace qir {

// The conversion error of the platform's text-to-integer conversion.
class ConvertError : public Error {
public:
    using Error::Error;
};

// Converts text to a 32-bit integer by the platform's rules: leading blanks,
// an optional sign, decimal digits or "$"/"0x" hexadecimal, nothing after.
// Throws ConvertError "''%s'' is not a valid integer value".
int textToInt(const QString& text);

} // namespace qir
