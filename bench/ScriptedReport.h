#pragma once

// The log report with a small script handler per entry, as the benchmarks
// weigh it against the same report without scripts.
#include "report/engine/TbndReport.h"
#include "report/template/TemplateBands.h"

namespace qir::bench {

// A handler on two objects of the data band, run for every entry: the
// action and the user in a colour of their own for deletions.
inline void colourByAction(report::TbndReport& report) {
    for (report::TbndReportPage* page : report.reportPages()) {
        if (report::TbndBand* band = page->findBand(QStringLiteral("MasterData1"))) {
            for (const char* name : {"Memo13", "Memo5"}) {
                band->findObject(QString::fromLatin1(name))->scripts.beforePrint =
                    QStringLiteral("if (DBLog.ACAO == 'EXCLUIU') this.font.color = '#c00000';");
            }
        }
    }
}

} // namespace qir::bench
