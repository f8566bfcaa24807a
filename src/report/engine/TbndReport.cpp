/*
 * Keeps a report's template, data sets and bound data sources, and runs the report. prepareReport
 * checks the named data sets, can save the template in memory or in a temporary file, and runs a
 * TbndEngine. It then restores the saved template and reports the gathered errors by message box,
 * silently or by throwing ReportError, according to silentMode. RunObserverScope swaps in an
 * observer for one run, and a do-nothing observer stands in when none is set.
 */
#include "report/engine/TbndReport.h"

#include "report/engine/TbndEngine.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"
#include "report/text/TextMeasurer.h"

#include <QDir>
#include <QTemporaryFile>
#include <QtDebug>

namespace qir::report {
namespace {

// The template as it was before a run: in memory, or with the file cache in
// a temporary file that goes away with this object.
class SavedTemplate {
public:
    // The template is saved before the run, so a failure to save here stops prepareReport before
    // any page is made.
    SavedTemplate(const TbndReport& report, bool inFile, const QString& tempDir) {
        const QByteArray xml = saveTemplate(report);
        if (!inFile) {
            xml_ = xml;
            return;
        }
        const QString dir = tempDir.isEmpty() ? QDir::tempPath() : tempDir;
        // QTemporaryFile replaces XXXXXX with unique characters and removes the file together with
        // this object.
        file_ =
            std::make_unique<QTemporaryFile>(dir + QStringLiteral("/qirlog-template-XXXXXX.xml"));
        // A short write counts as a failure, just as a failed open or flush does.
        if (!file_->open() || file_->write(xml) != xml.size() || !file_->flush())
            throw ReportError(QStringLiteral("Cannot save the report template in %1: %2")
                                  .arg(QDir::toNativeSeparators(dir), file_->errorString()));
    }

    void restore(TbndReport& report) {
        if (file_) {
            // Writing left the position at the end of the file.
            file_->seek(0);
            loadTemplate(report, file_->readAll());
        } else {
            loadTemplate(report, xml_);
        }
    }

private:
    QByteArray xml_;
    std::unique_ptr<QTemporaryFile> file_;
};

} // namespace

TbndReport::TbndReport() = default;
TbndReport::~TbndReport() = default;

TbndDBDataset* TbndReport::findDataSet(const QString& userName) const {
    for (const auto& ds : datasets) {
        // Names match case-insensitively, and the first match wins.
        if (ds->userName.compare(userName, Qt::CaseInsensitive) == 0)
            return ds.get();
    }
    return nullptr;
}

std::vector<TbndReportPage*> TbndReport::reportPages() const {
    std::vector<TbndReportPage*> result;
    for (const auto& page : pages) {
        if (auto* p = dynamic_cast<TbndReportPage*>(page.get()))
            result.push_back(p);
    }
    return result;
}

// Pages and data sets move out of `other`; the other settings are copied. Data sources and the
// observer stay as they were.
void TbndReport::takeTemplateFrom(TbndReport& other) {
    name = other.name;
    pages = std::move(other.pages);
    datasets = std::move(other.datasets);
    reportDataSets = other.reportDataSets;
    engineOptions = other.engineOptions;
    previewOptions = other.previewOptions;
    printOptions = other.printOptions;
    reportOptions = other.reportOptions;
    oldStyleProgress = other.oldStyleProgress;
    dotMatrixReport = other.dotMatrixReport;
    script = other.script;
    startScript = other.startScript;
    endScript = other.endScript;
}

void TbndReport::bindDataSource(const QString& dataSourceName, ReportDataSource* source) {
    // Passing a null source unbinds the name.
    if (source)
        dataSources_.insert(dataSourceName, source);
    else
        dataSources_.remove(dataSourceName);
}

ReportDataSource* TbndReport::dataSource(const QString& dataSourceName) const {
    return dataSources_.value(dataSourceName, nullptr);
}

bool RunObserver::showErrorBox(const QString&, const QString&) {
    return false;
}

RunObserverScope::RunObserverScope(TbndReport& report, RunObserver& observer)
    : report_(report), previous_(report.observer_) {
    report_.observer_ = &observer;
}

RunObserverScope::~RunObserverScope() {
    report_.observer_ = previous_;
}

RunObserver& TbndReport::observer() const {
    // Its default methods do nothing, and its showErrorBox returns false.
    static RunObserver nobody;
    return observer_ ? *observer_ : nobody;
}

TextMeasurer& TbndReport::measurer() {
    if (!measurer_)
        measurer_ = std::make_unique<TextMeasurer>();
    return *measurer_;
}

bool TbndReport::prepareReport(bool clearLastReport) {
    // The event loop runs between pages: a second run started from there
    // would prepare into the pages of the first.
    if (running_)
        return false;
    // With clearLastReport false, the new pages follow the earlier ones.
    if (clearLastReport)
        previewPages_.clear();
    errors_.clear();
    terminated_ = false;

    for (const QString& dsName : reportDataSets) {
        if (!findDataSet(dsName))
            errors_.append(QStringLiteral("DataSet \"%1\" not found").arg(dsName));
    }
    if (!errors_.isEmpty()) {
        reportErrors();
        return false;
    }

    std::unique_ptr<SavedTemplate> saved;
    if (engineOptions.destroyForms)
        saved = std::make_unique<SavedTemplate>(*this, engineOptions.useFileCache,
                                                engineOptions.tempDir);

    previewPages_.setFileCache(engineOptions.useFileCache, engineOptions.maxMemSize,
                               engineOptions.tempDir);
    bool succeeded = false;
    bool raised = false;
    running_ = true;
    try {
        if (!terminated_) {
            TbndEngine engine(*this);
            succeeded = engine.run();
        }
    } catch (const ExpressionError&) {
        raised = true; // its text is already in the list
    } catch (const Error& e) {
        raised = true;
        errors_.append(e.message());
    } catch (const std::exception& e) {
        raised = true;
        errors_.append(QString::fromLocal8Bit(e.what()));
    }
    running_ = false;
    // Covers a run that returned false, such as one with band analysis errors.
    if (!succeeded && !raised)
        observer().failedWithoutException();

    // The template is restored before the errors are reported, so ReThrow still leaves it
    // restored.
    if (saved)
        saved->restore(*this);

    if (errors_.isEmpty())
        return true;
    reportErrors();
    return false;
}

void TbndReport::reportErrors() {
    const QString text = QStringLiteral("The following error(s) have occured:\r\n") +
                         errors_.join(QStringLiteral("\r\n"));
    switch (engineOptions.silentMode) {
    case SilentMode::MessageBoxes:
        // The report's own error-box callback is tried first, then the observer, then qWarning.
        if (showErrorBox)
            showErrorBox(QStringLiteral("Error"), text);
        else if (!observer().showErrorBox(QStringLiteral("Error"), text))
            qWarning().noquote() << text;
        break;
    case SilentMode::Silent:
        break;
    case SilentMode::ReThrow:
        throw ReportError(text);
    }
}

} // namespace qir::report
