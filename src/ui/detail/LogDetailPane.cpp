/*
 * Builds the log detail pane: a caption bar, a fixed-height strip of five read-only fields at
 * absolute positions, and a memo that takes the remaining height. The pane registers itself as an
 * observer of dsLog and redraws from the current row on every open, close, sort or row move, and
 * once at construction. The destructor unregisters it, which is why dsLog must outlive the pane.
 */
#include "ui/detail/LogDetailPane.h"

#include "resultset/ResultSet.h"
#include "ui/CaptionBar.h"
#include "ui/Fonts.h"
#include "ui/grid/LogGridColumns.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qir::ui {
namespace {

// One strip entry: the label text and its position, the field's rectangle, and the result-set
// column shown in that field.
struct FieldPlace {
    const char* label;
    QPoint labelAt;
    QRect field;
    const char* column;
};

// Positions in the field strip, in pixels; they stay put when the pane is
// widened or narrowed.
constexpr std::array<FieldPlace, 5> kFieldPlaces{{
    {"Data:", {6, 5}, {38, 2, 83, 21}, "DATA"},
    {"Hora:", {126, 5}, {166, 2, 59, 21}, "HORA"},
    {"Usuário:", {232, 5}, {278, 2, 123, 21}, "USUARIO"},
    {"Ação:", {6, 29}, {38, 26, 83, 21}, "ACAO"},
    {"Tabela:", {126, 29}, {166, 25, 235, 21}, "TABELA"},
}};

// Tall enough for both rows of fields: the lower row ends at 26 + 21 = 47.
constexpr int kFieldStripHeight = 51;

// Line breaks of the suite's texts are CR LF; the memo breaks on LF.
QString memoText(const rs::FieldValue& value) {
    QString text = displayText(value);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A lone CR left after the pairs are replaced also becomes LF, so "a\r\nb\rc" shows as three
    // lines.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LogDetailPane::LogDetailPane(rs::DataLink& dsLog, QWidget* parent) : QWidget(parent), dsLog_(dsLog) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(new CaptionBar(QStringLiteral("Detalhe do LOG"), 13, 20, this));

    auto* strip = new QWidget(this);
    strip->setFixedHeight(kFieldStripHeight);
    // Index i ties each place to DBEdit(i+1) and to fields_[i], which showCurrentRow walks in the
    // same order.
    for (std::size_t i = 0; i < kFieldPlaces.size(); ++i) {
        const FieldPlace& place = kFieldPlaces[i];
        auto* label = new QLabel(QString::fromUtf8(place.label), strip);
        label->setFont(interfaceFont(11));
        label->setStyleSheet(QStringLiteral("color: black"));
        label->move(place.labelAt);
        // Each label is sized to its own text, so it is never clipped whatever the font.
        label->adjustSize();

        auto* field = new QLineEdit(strip);
        field->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        field->setGeometry(place.field);
        field->setFont(interfaceFont(11));
        field->setReadOnly(true);
        field->setEnabled(false); // shown greyed; never takes the focus
        field->setFrame(false);
        // A soft bevel instead of a border.
        field->setStyleSheet(QStringLiteral(
            "QLineEdit { border: 1px solid; border-color: rgb(160,160,160) rgb(255,255,255) "
            "rgb(255,255,255) rgb(160,160,160); padding-left: 1px; }"));
        fields_[i] = field;
    }
    layout->addWidget(strip);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("DBMemo1"));
    memo_->setFont(interfaceFont(11));
    memo_->setFrameShape(QFrame::NoFrame);
    memo_->setReadOnly(true);
    // Selectable and copyable from the keyboard too: the text below the
    // bottom edge is reached by moving the caret, there are no scroll bars.
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    memo_->setFocusPolicy(Qt::StrongFocus);
    memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(memo_, 1);

    // The pane is filled once here, so it matches a set that is already open or positioned; later
    // changes arrive through the observer calls.
    dsLog_.addObserver(this);
    showCurrentRow();
}

LogDetailPane::~LogDetailPane() { dsLog_.removeObserver(this); }

void LogDetailPane::showCurrentRow() {
    rs::ResultSet* set = dsLog_.resultSet();
    // A missing or inactive set, or a recNo() of zero or less, blanks every field and the memo.
    const bool hasRow = set && set->isActive() && set->recNo() > 0;
    for (std::size_t i = 0; i < kFieldPlaces.size(); ++i) {
        const QString column = QString::fromLatin1(kFieldPlaces[i].column);
        // A column missing from the set leaves its field empty instead of failing.
        fields_[i]->setText(hasRow && set->fieldIndex(column) >= 0 ? displayText(set->fieldValue(column)) : QString());
        fields_[i]->setCursorPosition(0);
    }
    // Cleared before the fetch, so a failing LOG read leaves the memo empty instead of showing the
    // previous row's text.
    memo_->clear();
    if (hasRow && set->fieldIndex(QStringLiteral("LOG")) >= 0)
        memo_->setPlainText(memoText(set->fieldValue(QStringLiteral("LOG"))));
}

} // namespace qir::ui
