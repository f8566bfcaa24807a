#pragma once

#include "resultexport/ResultExport.h"

#include <QString>
#include <optional>

class QWidget;

namespace qir::ui {

// Where and how the whole result is exported.
struct ResultExportTarget {
    QString fileName;
    resultexport::ResultFileFormat format = resultexport::ResultFileFormat::CsvWindows1252;
};

// The dialogs of the grid's tools. The window installs the real ones by
// default; tests install their own so that nothing blocks.
class ResultToolDialogs {
public:
    virtual ~ResultToolDialogs() = default;
    // The save dialog "Exportar resultado": a file and its format (CSV in
    // Windows-1252, CSV in UTF-8 with BOM, Excel workbook); nullopt when
    // cancelled.
    virtual std::optional<ResultExportTarget> exportTarget(QWidget* parent) = 0;
};

ResultToolDialogs& resultToolDialogs();
// Installs `implementation` (not owned); nullptr puts the real ones back.
void setResultToolDialogs(ResultToolDialogs* implementation);

} // namespace qir::ui
