/*
 * Provides the preview's dialogs through Qt's file, print and option dialogs, and lets another
 * PreviewDialogs implementation stand in for them. previewDialogs returns the installed
 * implementation when one is set, otherwise a single function-local static Qt implementation.
 * Passing null to setPreviewDialogs goes back to the Qt dialogs. The installed pointer is not
 * owned and must stay alive while it is installed.
 */
#include "core/ErrorReport.h"
#include "report/preview/ExportOptionsDialog.h"
#include "report/preview/PageSettingsDialog.h"
#include "report/preview/PreviewDialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QUrl>

namespace qir::preview {
namespace {

class QtPreviewDialogs final : public PreviewDialogs {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& proposed,
                         const QString& nameFilter, bool confirmOverwrite) override {
        QString start = proposed;
        // A relative proposal is placed in the user's Documents folder, so "report.pdf" starts as
        // Documents/report.pdf; an absolute path is used as given.
        if (QFileInfo(proposed).isRelative()) {
            start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                        .filePath(proposed);
        }
        // Returns an empty string when the user cancels. Without confirmOverwrite,
        // DontConfirmOverwrite lets an existing file be chosen silently.
        return QFileDialog::getSaveFileName(parent, caption, start, nameFilter, nullptr,
                                            confirmOverwrite ? QFileDialog::Options()
                                                             : QFileDialog::DontConfirmOverwrite);
    }

    QString openFileName(QWidget* parent, const QString& caption,
                         const QString& nameFilter) override {
        return QFileDialog::getOpenFileName(parent, caption, QString(), nameFilter);
    }

    bool exportOptions(QWidget* parent, exports::ExportFilter& filter, ExportChoices& choices,
                       int currentPage) override {
        ExportOptionsDialog dialog(parent, filter, choices, currentPage);
        // The same dialog is shown again while apply throws, so the user keeps their entries and
        // can correct them; runReported reports the error over the dialog and leaves applied
        // false. False comes only from a cancelled dialog.
        for (;;) {
            if (dialog.exec() != QDialog::Accepted)
                return false;
            bool applied = false;
            runReported(
                [&] {
                    dialog.apply();
                    applied = true;
                },
                &dialog);
            if (applied) {
                choices = dialog.choices();
                return true;
            }
        }
    }

    bool printDialog(QWidget* parent, QPrinter& printer, int pageCount) override {
        QPrintDialog dialog(&printer, parent);
        // qMax keeps the range at 1..1 when there are no pages.
        dialog.setMinMax(1, qMax(1, pageCount));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        return dialog.exec() == QDialog::Accepted;
    }

    bool pageSettings(QWidget* parent, PrintPageSettings& settings) override {
        PageSettingsDialog dialog(parent, settings);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // The caller's settings change only on Accept.
        settings = dialog.settings();
        return true;
    }

    void openFile(const QString& fileName) override {
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
    }
};

QtPreviewDialogs& realDialogs() {
    static QtPreviewDialogs instance;
    return instance;
}

// Null means the Qt dialogs are used.
PreviewDialogs* installed = nullptr;

} // namespace

PreviewDialogs& previewDialogs() {
    return installed ? *installed : realDialogs();
}
void setPreviewDialogs(PreviewDialogs* implementation) {
    installed = implementation;
}

} // namespace qir::preview
