// qirlog-designer [FILE]: the report designer. Without FILE it opens the
// installation's log report template (saving writes it there), or the
// built-in one when the installation has none.
#include "core/Dialogs.h"
#include "core/Version.h"
#include "designer/DesignerWindow.h"
#include "designer/model/DesignDocument.h"
#include "report/engine/LogReport.h"
#include "report/template/ReportError.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

namespace {

// Message boxes as the designer shows them.
class BoxDialogs final : public qir::Dialogs {
public:
    void showMessage(QWidget* parent, const QString& title, const QString& text,
                     qir::MessageIcon icon) override {
        QMessageBox box(icon == qir::MessageIcon::Error ? QMessageBox::Critical
                                                        : QMessageBox::Information,
                        title, text, QMessageBox::Ok, parent);
        box.exec();
    }
    void quitProgram() override { QApplication::quit(); }
};

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("qirlog-designer %s\n", qir::programVersion());
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qirlog-designer"));
    BoxDialogs boxes;
    qir::setDialogs(&boxes);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() > 1) {
        std::fprintf(stderr, "usage: qirlog-designer [FILE]\n");
        return 2;
    }
    const QString file = args.isEmpty() ? qir::report::installedLogReportFile() : args.front();

    qir::designer::DesignDocument document;
    const auto builtIn = [&] { document.load(qir::report::builtInLogReportTemplate(), file); };
    if (QFileInfo::exists(file)) {
        try {
            document.loadFile(file);
        } catch (const qir::report::ReportError& e) {
            // The reader's message and line; the built-in template opens in
            // its place and saving asks where.
            qir::dialogs().showMessage(nullptr, QStringLiteral("Modelo do relatório de log"),
                                       e.message(), qir::MessageIcon::Error);
            document.load(qir::report::builtInLogReportTemplate());
        }
    } else {
        builtIn();
    }
    qir::designer::DesignerWindow window(document);
    window.show();
    return app.exec();
}
