#pragma once

#include "core/Error.h"

namespace qir::report {

// A failure of the report engine: a template that cannot be read or run, a
// font that cannot be measured, an error list re-thrown by `simReThrow`.
class ReportError : public Error {
public:
    using Error::Error;
};

// An expression in a memo could not be evaluated. The message already
// carries the object's name; the engine adds it to the error list and the
// exception ends the run.
class ExpressionError : public ReportError {
public:
    using ReportError::ReportError;
};

// A template's script failed: it did not compile, threw, used something that
// does not exist, or ran past its bounds. The message is "<object name>:
// <message> (line N)"; the exception ends the run.
class ScriptError : public ReportError {
public:
    using ReportError::ReportError;
};

// The metric-compatible font a memo asks for is not installed: measuring in
// another font would break lines at other places than the printed report.
class FontError : public ReportError {
public:
    using ReportError::ReportError;
};

} // namespace qir::report
