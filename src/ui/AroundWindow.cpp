/*
 * Shows every user's entries around one chosen entry, in a result set of its own. search() stores
 * the statement from dm_.aroundSearch() in statement_, then closes and reopens cdsProximos_; the
 * provider reads statement_ during that reopen. The result area views the set through dsProximos_,
 * with the chosen entry marked. Each committed value of the spin box runs search() again, which
 * also makes the chosen entry the current row.
 */
#include "ui/AroundWindow.h"

#include "core/ErrorReport.h"
#include "data/Dados_Log.h"
#include "search/AroundStatement.h"
#include "search/SearchStatement.h"
#include "ui/CaptionBar.h"
#include "ui/Fonts.h"
#include "ui/ResultArea.h"
#include "ui/RowCopy.h"
#include "ui/grid/LogGrid.h"
#include "ui/grid/LogGridModel.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qir::ui {
namespace {

QString moment(QDate date, QTime time) {
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

AroundWindow::AroundWindow(TdmLog& dm, const ChosenEntry& entry, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), entry_(entry),
      provider_(dm.logSource([this] { return statement_; })) {
    setObjectName(QStringLiteral("frmRegistrosProximos"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Registros próximos a %1").arg(moment(entry.date, entry.time)));
    setFont(interfaceFont(11));
    resize(853, 480);
    cdsProximos_.setProvider(&provider_);
    dsProximos_.setResultSet(&cdsProximos_);

    auto* strip = new QWidget(this);
    auto* label = new QLabel(QStringLiteral("&Minutos antes e depois:"), strip);
    minutes_ = new QSpinBox(strip);
    minutes_->setObjectName(QStringLiteral("spMinutos"));
    minutes_->setAccessibleName(QStringLiteral("Minutos antes e depois"));
    minutes_->setRange(0, search::kMaxAroundMinutes);
    minutes_->setValue(search::kDefaultAroundMinutes);
    minutes_->setKeyboardTracking(false); // one search per value, not per digit
    label->setBuddy(minutes_);
    range_ = new QLabel(strip);
    range_->setObjectName(QStringLiteral("lbIntervalo"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(6, 4, 6, 4);
    stripLayout->addWidget(label);
    stripLayout->addWidget(minutes_);
    stripLayout->addSpacing(12);
    stripLayout->addWidget(range_, 1);

    area_ = new ResultArea(dsProximos_, this);
    // The chosen entry's ID is marked in the grid's model, however often the set is searched
    // again.
    area_->DBGrid1()->logModel()->setMarkedId(entry.id);
    new RowCopy(*area_->DBGrid1());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(strip);
    layout->addWidget(area_, 1);

    // Closed by Escape like any other secondary window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    // Later searches report their errors through runReported, with this window as owner. The first
    // search below runs outside it, so its error reaches whoever builds the window.
    connect(minutes_, &QSpinBox::valueChanged, this,
            [this](int value) { runReported([&] { search(value); }, this); });
    search(minutes_->value());
}

AroundWindow::~AroundWindow() {
    // The views leave the link before the set and its provider go.
    delete area_;
}

void AroundWindow::search(int minutes) {
    const AroundSearch around = dm_.aroundSearch(entry_.id, minutes);
    statement_ = around.statement;
    cdsProximos_.close();
    cdsProximos_.open();
    // The label's range is computed here from the entry's moment plus or minus the minutes:
    // 10:00:00 with 5 gives 09:55:00 to 10:05:00. UTC keeps daylight-saving changes out of the
    // arithmetic.
    const QDateTime at(around.date, around.time, Qt::UTC);
    const QDateTime from = at.addSecs(-60LL * minutes);
    const QDateTime to = at.addSecs(60LL * minutes);
    range_->setText(QStringLiteral("Registros de todos os usuários de %1 a %2: %3")
                        .arg(moment(from.date(), from.time()), moment(to.date(), to.time()))
                        .arg(search::recordCountText(cdsProximos_.recordCount())));
    const int id = cdsProximos_.fieldByName(QStringLiteral("ID"));
    // A row-by-row scan for the chosen ID, read as a double and compared exactly. When no row
    // matches, the current row stays wherever open() left it.
    for (int recNo = 1; recNo <= cdsProximos_.recordCount(); ++recNo) {
        const rs::FieldValue v = cdsProximos_.value(recNo, id);
        if (const double* d = std::get_if<double>(&v); d && *d == entry_.id) {
            cdsProximos_.setRecNo(recNo);
            break;
        }
    }
    area_->DBGrid1()->setFocus();
}

} // namespace qir::ui
