#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace qir::exports {
class ExportFilter;
}

// The preview's own dialogs: file choosers, the export options, the print
// dialog, page settings and opening an exported file. The preview installs
// the real ones by default; tests install a recorder so that nothing blocks.
// Message boxes go through qir::dialogs() like every other box.
namespace qir::preview {

// What the export options dialog decides besides the filter's own settings.
struct ExportChoices {
    QString pageRange; // empty: all pages; else "1,3-5"
    bool openAfterExport = false;
};

// Paper and margins used when printing, in millimetres.
struct PrintPageSettings {
    double paperWidth = 210;
    double paperHeight = 297;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;
    bool operator==(const PrintPageSettings&) const = default;
};

class PreviewDialogs {
public:
    virtual ~PreviewDialogs() = default;

    // Empty when cancelled. `proposed` may be a bare file name. With
    // `confirmOverwrite` choosing an existing file asks first.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                                 const QString& nameFilter, bool confirmOverwrite) = 0;
    virtual QString openFileName(QWidget* parent, const QString& caption,
                                 const QString& nameFilter) = 0;
    // Edits `filter`'s settings and `choices`; false when cancelled.
    virtual bool exportOptions(QWidget* parent, exports::ExportFilter& filter,
                               ExportChoices& choices, int currentPage) = 0;
    // Printer, copies and page range on `printer`; false when cancelled.
    virtual bool printDialog(QWidget* parent, QPrinter& printer, int pageCount) = 0;
    virtual bool pageSettings(QWidget* parent, PrintPageSettings& settings) = 0;
    // Hands an exported file to the system's viewer.
    virtual void openFile(const QString& fileName) = 0;
};

// The installed implementation; before one is installed, the real dialogs.
PreviewDialogs& previewDialogs();
// Installs `implementation` (not owned); nullptr puts the real ones back.
void setPreviewDialogs(PreviewDialogs* implementation);

} // namespace qir::preview
