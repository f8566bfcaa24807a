/*
 * Wraps a TbndReport loaded with the log report template, bound to an InMemoryDataSource under the
 * name dsLog, with error boxes recorded as strings and the before-print hook reading the filters
 * member. Construct it, adjust filters or source if needed, call run(), then read pages through
 * dump(), bands(), band() and object(); every band read serializes the preview pages again.
 */
#pragma once

#include "core/Clock.h"
#include "report/InMemoryDataSource.h"
#include "report/engine/LogReport.h"
#include "report/engine/TbndReport.h"
#include "report/prepared/LayoutDump.h"

#include <QJsonArray>
#include <QJsonObject>
#include <memory>

namespace qir::test {

// The log report over rows in memory, prepared on a fixed day (9 December
// 2016), with untouched filter fields and the error box captured.
class LogReportRun {
public:
    // Members are built in declaration order, so the fixed clock is in place before the source and
    // the report exist.
    explicit LogReportRun(const std::vector<LogRow>& rows) : source(makeLogSource(rows)) {
        report::loadLogReportTemplate(report);
        report.bindDataSource(QStringLiteral("dsLog"), source.get());
        // Both lambdas capture this and read errorBoxes and filters of this object when called.
        report.showErrorBox = [this](const QString& title, const QString& text) {
            errorBoxes.append(title + QStringLiteral("|") + text);
        };
        report::installRelatorioBeforePrint(report, [this] { return filters; });
    }

    // False when an error ended the run.
    bool run() { return report.prepareReport(true); }
    QJsonObject dump() const { return report::layoutDump(report.previewPages()); }
    int pageCount() const { return report.previewPages().count(); }

    // The bands of a page (0-based) from the dump.
    QJsonArray bands(int page) const {
        return dump()[QStringLiteral("pages")]
            .toArray()
            .at(page)[QStringLiteral("bands")]
            .toArray();
    }
    // The n-th band of that name on a page (0-based), or an empty object.
    QJsonObject band(int page, const QString& name, int nth = 0) const {
        for (const auto& b : bands(page)) {
            // nth counts down only on a name match, since && skips the decrement otherwise; nth 2
            // returns the third band of that name.
            if (b[QStringLiteral("name")].toString() == name && nth-- == 0)
                return b.toObject();
        }
        return {};
    }
    int countBands(int page, const QString& name) const {
        int n = 0;
        for (const auto& b : bands(page))
            n += b[QStringLiteral("name")].toString() == name ? 1 : 0;
        return n;
    }
    static QJsonObject object(const QJsonObject& band, const QString& name) {
        for (const auto& o : band[QStringLiteral("objects")].toArray()) {
            if (o[QStringLiteral("name")].toString() == name)
                return o.toObject();
        }
        return {};
    }

    const FixedClock fixedDay{QDateTime(QDate(2016, 12, 9), QTime(14, 5, 0))};
    const ClockScope clockFixed{fixedDay};
    std::unique_ptr<InMemoryDataSource> source;
    report::TbndReport report;
    // Masks with no digits entered, then four empty texts; tests assign their own before run().
    report::LogReportFilterTexts filters{QStringLiteral("  /  /    "),
                                         QStringLiteral("  /  /    "),
                                         QStringLiteral("  :  "),
                                         QStringLiteral("  :  "),
                                         QString(),
                                         QString(),
                                         QString(),
                                         QString()};
    QStringList errorBoxes;
};

} // namespace qir::test
