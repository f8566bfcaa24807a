#pragma once

namespace qir {

// The log database's layout as one script (tables, index, generator, the
// three insert triggers), in the form the suite's tools run: ";" ends a
// statement until "SET TERM ^ ;" makes "^" the terminator. Built from
// src/data/LogSchema.sql.
const char* logSchemaScript();

} // namespace qir
