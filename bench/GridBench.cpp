// Opens, scrolls and sorts a result of a million rows in the result area,
// and prints each time against the result set's own sort time measured in
// the same run (the grid should add little to what the set itself costs).
//
// Rows come from an in-memory provider, so the figures are the set's and
// the views' work, not the database's.
#include "resultset/DataLink.h"
#include "resultset/MemoryProvider.h"
#include "resultset/ResultSet.h"
#include "ui/ResultArea.h"
#include "ui/Skin.h"
#include "ui/grid/LogGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

namespace {

using namespace qir;

constexpr int kRows = 1'000'000;

std::vector<rs::FieldDescription> logFields() {
    using rs::FieldKind;
    return {{"ID", FieldKind::Double, 0, true},     {"DATA", FieldKind::Date, 0, false},
            {"HORA", FieldKind::Time, 0, false},    {"USUARIO", FieldKind::Text, 30, false},
            {"ACAO", FieldKind::Text, 8, false},    {"TABELA", FieldKind::Text, 255, false},
            {"MODULO", FieldKind::Text, 50, false}, {"LOG", FieldKind::TextBlob, 0, false}};
}

rs::MemoryProvider millionRows() {
    static const char* const actions[] = {"INCLUIU",  "ALTEROU", "EXCLUIU",
                                          "EXECUTOU", "ENTROU",  "SAIU"};
    std::vector<std::vector<rs::FieldValue>> rows;
    rows.reserve(kRows);
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    const rs::DayNumber first = rs::dayNumberFromDate(QDate(2010, 1, 1));
    for (int i = 1; i <= kRows; ++i) {
        const std::uint32_t r = next();
        rows.push_back({double(i), rs::DayNumber{first.days + static_cast<int>(r % 3000)},
                        rs::TimeOfDay{(r >> 3) % 86'400'000u},
                        QByteArray("USUARIO") + QByteArray::number((r >> 7) % 5000),
                        QByteArray(actions[(r >> 11) % 6]),
                        QByteArray("TABELA_") + QByteArray::number((r >> 13) % 800),
                        QByteArray("MODULO"), QByteArray("Texto do log ") + QByteArray::number(i)});
    }
    return rs::MemoryProvider(
        logFields(), std::move(rows),
        {{"DEFAULT_ORDER", "1"}, {"PRIMARY_KEY", "1"}, {"UNIQUE_KEY", "1"}, {"LCID", "0"}});
}

// Counts the paints of one widget, so that a step can wait for the first
// paint that follows it.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Lets the event loop run until `counter` saw a paint after `before`.
void waitForPaint(const PaintCounter& counter, int before) {
    while (counter.paints == before)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

double ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::applySkin(app);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    std::printf("Result area with %d rows\n", kRows);
    rs::MemoryProvider provider = millionRows();

    // Baseline: the set alone, no view attached.
    rs::ResultSet bare(QStringLiteral("cdsPesq"));
    bare.setProvider(&provider);
    // A first open pays for the memory the process has not touched yet; the
    // second is the one to compare with.
    bare.open();
    bare.close();
    QElapsedTimer t;
    t.start();
    bare.open();
    const double bareOpen = ms(t);
    t.restart();
    bare.setIndexFieldNames(QStringLiteral("USUARIO"));
    const double baseline = ms(t);
    bare.close();
    std::printf("  baseline: result set sort by USUARIO        %9.1f ms\n", baseline);
    std::printf("  result set open alone (for reference)       %9.1f ms\n", bareOpen);

    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&provider);
    rs::DataLink dsLog(&cdsPesq);
    ui::ResultArea area(dsLog);
    area.resize(1024, 600);
    area.show();
    PaintCounter painted(area.DBGrid1()->viewport());
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    const auto report = [&](const char* what, double value) {
        std::printf("  %-44s %9.1f ms  %6.2fx baseline\n", what, value, value / baseline);
    };

    // Every step starts with nothing left to paint.
    const auto settle = [] {
        for (int i = 0; i < 10; ++i)
            QApplication::processEvents();
    };
    int before = painted.paints;
    t.restart();
    cdsPesq.open();
    waitForPaint(painted, before);
    const double openToPaint = ms(t);
    report("open to first painted grid", openToPaint);
    report("  of which views (open minus set alone)", openToPaint - bareOpen);

    settle();
    before = painted.paints;
    t.restart();
    area.DBGrid1()->scrollToBottom();
    waitForPaint(painted, before);
    report("scroll to the end", ms(t));

    settle();
    before = painted.paints;
    t.restart();
    area.BtnUltimoClick();
    waitForPaint(painted, before);
    report("last row (button) with its log text", ms(t));

    settle();
    before = painted.paints;
    t.restart();
    area.DBGrid1()->DBGrid1TitleClick(4); // USUARIO
    waitForPaint(painted, before);
    report("title click USUARIO, sorted and painted", ms(t));

    settle();
    before = painted.paints;
    t.restart();
    area.DBGrid1()->DBGrid1TitleClick(3); // TABELA
    waitForPaint(painted, before);
    report("title click TABELA, sorted and painted", ms(t));

    settle();
    before = painted.paints;
    t.restart();
    area.DBGrid1()->DBGrid1TitleClick(3); // the same again: no sort, nothing to repaint
    QApplication::processEvents();
    report("same title again (no re-sort)", ms(t));

    settle();
    before = painted.paints;
    t.restart();
    cdsPesq.close();
    waitForPaint(painted, before);
    report("close and paint the empty grid", ms(t));
    std::printf("  log texts fetched: %d\n", provider.blobFetches());
    return 0;
}
