/*
 * Fake preview dialogs for tests. Constructing an instance installs it through setPreviewDialogs,
 * and destroying it installs nullptr. Each dialog call records its arguments in the public lists
 * and returns an answer taken from the fields a test set beforehand. The optional editFilter and
 * editPrinter callbacks change the filter or printer inside the call, as a user in the dialog
 * would, before the answer is returned.
 */
#pragma once

#include "report/export/ExportFilter.h"
#include "report/preview/PreviewDialogs.h"

#include <QPrinter>
#include <QStringList>
#include <functional>

namespace qir::test {

// Stands in for the preview's dialogs: answers from its fields at once and
// remembers what was asked. Installed for the lifetime of the object.
class RecordingPreviewDialogs final : public preview::PreviewDialogs {
public:
    RecordingPreviewDialogs() { preview::setPreviewDialogs(this); }
    // Installs nullptr rather than any earlier dialogs, so after two nested instances none is left
    // installed.
    ~RecordingPreviewDialogs() override { preview::setPreviewDialogs(nullptr); }
    // A copy's destructor would uninstall the dialogs while the original still expects to receive
    // the calls.
    RecordingPreviewDialogs(const RecordingPreviewDialogs&) = delete;
    RecordingPreviewDialogs& operator=(const RecordingPreviewDialogs&) = delete;

    QString saveFileName(QWidget*, const QString&, const QString& proposed, const QString& filter,
                         bool confirmOverwrite) override {
        proposedNames.append(proposed);
        overwriteConfirmations.append(confirmOverwrite);
        nameFilters.append(filter);
        return saveAnswer;
    }
    QString openFileName(QWidget*, const QString&, const QString& filter) override {
        nameFilters.append(filter);
        return openAnswer;
    }
    bool exportOptions(QWidget*, exports::ExportFilter& filter, preview::ExportChoices& choices,
                       int currentPage) override {
        optionsAsked.append(filter.shortName());
        currentPageSeen = currentPage;
        if (editFilter)
            editFilter(filter);
        choices = exportChoices;
        return acceptOptions;
    }
    bool printDialog(QWidget*, QPrinter& printer, int pageCount) override {
        // Both values are recorded before editPrinter runs, so printerInDialog shows the printer
        // the caller chose, not the test's change.
        printDialogPages = pageCount;
        printerInDialog = printer.printerName();
        if (editPrinter)
            editPrinter(printer);
        return acceptPrint;
    }
    bool pageSettings(QWidget*, preview::PrintPageSettings& settings) override {
        settingsSeen = settings;
        // The incoming settings are kept in settingsSeen, and the caller's settings are replaced
        // by newPageSettings even when acceptPageSettings is false.
        settings = newPageSettings;
        return acceptPageSettings;
    }
    void openFile(const QString& fileName) override { opened.append(fileName); }

    QString saveAnswer;
    QString openAnswer;
    preview::ExportChoices exportChoices;
    bool acceptOptions = true;
    std::function<void(exports::ExportFilter&)> editFilter;
    bool acceptPrint = true;
    std::function<void(QPrinter&)> editPrinter;
    preview::PrintPageSettings newPageSettings;
    bool acceptPageSettings = true;

    QStringList proposedNames;
    QStringList nameFilters;
    QStringList optionsAsked;
    QStringList opened;
    QList<bool> overwriteConfirmations;
    int currentPageSeen = -1;
    // -1 means the print dialog was never opened.
    int printDialogPages = -1;
    QString printerInDialog;
    preview::PrintPageSettings settingsSeen;
};

} // namespace qir::test
