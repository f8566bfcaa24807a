/*
 * Provides the save dialog for exporting the result, and a switchable global that hands out either
 * that dialog or an implementation installed by setResultToolDialogs. The dialog lists one name
 * filter per kChoices entry, and the chosen filter's position in that list picks both the default
 * suffix and the export format.
 */
#include "ui/ResultToolDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace qir::ui {
namespace {

// The user's documents folder (the program's own folder may not be theirs
// to write), or their home folder where there is none.
QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

struct Choice {
    const char* filter;
    const char* suffix;
    resultexport::ResultFileFormat format;
};

// The order matters. A filter string's index in the dialog's list is used as an index into this
// array, and the first entry is the fallback when a filter is not found.
const Choice kChoices[] = {
    {"CSV, Windows-1252 (*.csv)", "csv", resultexport::ResultFileFormat::CsvWindows1252},
    {"CSV, UTF-8 com BOM (*.csv)", "csv", resultexport::ResultFileFormat::CsvUtf8WithBom},
    {"Pasta de trabalho do Excel (*.xlsx)", "xlsx", resultexport::ResultFileFormat::Xlsx},
};

class QtResultToolDialogs final : public ResultToolDialogs {
public:
    std::optional<ResultExportTarget> exportTarget(QWidget* parent) override {
        QFileDialog dialog(parent, QStringLiteral("Exportar resultado"));
        dialog.setObjectName(QStringLiteral("dlgExportarResultado"));
        // Qt's own dialog: the same on every desktop and reachable by tests.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        QStringList filters;
        for (const Choice& c : kChoices)
            filters << QString::fromUtf8(c.filter);
        dialog.setNameFilters(filters);
        dialog.setDirectory(documentsFolder());
        dialog.selectFile(QStringLiteral("Log.csv"));
        dialog.setDefaultSuffix(QStringLiteral("csv"));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
                const qsizetype i = filters.indexOf(filter);
                // Switching the filter changes the suffix added to a name typed without one; e.g.
                // "Log" under the Excel filter becomes Log.xlsx.
                dialog.setDefaultSuffix(QString::fromLatin1(kChoices[i < 0 ? 0 : i].suffix));
            });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        ResultExportTarget target;
        target.fileName = dialog.selectedFiles().front();
        const qsizetype i = filters.indexOf(dialog.selectedNameFilter());
        // A filter that is not in the list falls back to CSV in Windows-1252.
        target.format = kChoices[i < 0 ? 0 : i].format;
        // A name typed with .xlsx means the workbook whatever filter is shown.
        if (QFileInfo(target.fileName)
                .suffix()
                .compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
            target.format = resultexport::ResultFileFormat::Xlsx;
        return target;
    }
};

QtResultToolDialogs realDialogs;
ResultToolDialogs* installed = nullptr;

} // namespace

ResultToolDialogs& resultToolDialogs() {
    // With nothing installed, the file-static real dialogs are used.
    return installed ? *installed : realDialogs;
}

void setResultToolDialogs(ResultToolDialogs* implementation) {
    installed = implementation;
}

} // namespace qir::ui
