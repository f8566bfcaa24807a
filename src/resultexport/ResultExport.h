#pragma once

#include "formats/Progress.h"
#include "resultexport/CsvResultWriter.h"

#include <QString>
#include <functional>

class QIODevice;

namespace qir::rs {
class ResultSet;
}

// The whole result of a search written to a file: every row in the order on
// screen (the set's presented order), the columns DATA, HORA, USUARIO, ACAO,
// TABELA, MODULO and LOG, every log text read.
namespace qir::resultexport {

enum class ResultFileFormat { CsvWindows1252, CsvUtf8WithBom, Xlsx };

// Writes `set` (open) to `fileName`. The file appears whole or not at all:
// a failure or a cancel keeps the previous file and leaves no temporary
// behind. Returns false when cancelled. Throws qir::FileWriteError ("Cannot
// create file ...") or the error of reading a log text. The current row and
// the texts the set holds stay as they were.
bool exportResult(rs::ResultSet& set, ResultFileFormat format, const QString& fileName,
                  const exports::Progress& progress = {});

class ResultTableWriter;

// Every row of `set` in the presented order into `writer`, then its
// finish(); false when cancelled (the writer is then left unfinished).
bool writeResult(rs::ResultSet& set, ResultTableWriter& writer,
                 const exports::Progress& progress = {});

// CSV of `set` streamed to an open device (standard output); `name` stands
// for it in error messages.
bool writeResultCsv(rs::ResultSet& set, CsvEncoding encoding, QIODevice& out, const QString& name,
                    const exports::Progress& progress = {});

} // namespace qir::resultexport
