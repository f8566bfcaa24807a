#pragma once

#include "resultset/FieldValue.h"

#include <QString>
#include <vector>

namespace qir::resultexport {

// Receives a table row by row: the titles once, then every row, then
// finish(). Writers throw qir::FileWriteError naming their file.
class ResultTableWriter {
public:
    virtual ~ResultTableWriter() = default;
    virtual void titles(const std::vector<QString>& titles) = 0;
    virtual void row(const std::vector<rs::FieldValue>& cells) = 0;
    // Everything written: the output is complete (a file is put in place).
    virtual void finish() = 0;
};

} // namespace qir::resultexport
