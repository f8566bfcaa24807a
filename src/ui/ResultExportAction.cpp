#include "ui/ResultExportAction.h"

#include "resultexport/ResultExport.h"
#include "resultset/ResultSet.h"
#include "ui/ResultToolDialogs.h"

#include <QProgressDialog>

namespace qir::ui {

std::optional<QString> exportWholeResult(rs::ResultSet& set, QWidget* parent) {
    if (!set.isActive())
        return std::nullopt;
    const std::optional<ResultExportTarget> target = resultToolDialogs().exportTarget(parent);
    if (!target)
        return std::nullopt;
    const int total = set.recordCount();
    QProgressDialog progress(QStringLiteral("Exportando %1 registro(s)...").arg(total),
                             QStringLiteral("Cancelar"), 0, std::max(total, 1), parent);
    progress.setObjectName(QStringLiteral("frmExportando"));
    progress.setWindowTitle(QStringLiteral("Exportar resultado"));
    // Wide enough for the window manager to show the whole title.
    progress.setMinimumWidth(360);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setValue(0);
    // The current row stays where the user left it.
    const bool done = resultexport::exportResult(
        set, target->format, target->fileName, [&progress](int rowsDone, int) {
            if (rowsDone % 200 == 0)
                progress.setValue(rowsDone); // lets the window paint and Cancel work
            return !progress.wasCanceled();
        });
    progress.setValue(progress.maximum());
    return done ? std::optional<QString>(target->fileName) : std::nullopt;
}

} // namespace qir::ui
