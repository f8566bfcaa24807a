#include "ui/detail/LogDetailBinding.h"

#include "resultset/ResultSet.h"
#include "ui/DetailPane.h"
#include "ui/grid/LogGridColumns.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace qir::ui {
namespace {

// Line breaks of the suite's texts are CR LF; the memo breaks on LF.
QString memoText(const rs::FieldValue& value) {
    QString text = displayText(value);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

} // namespace

LogDetailBinding::LogDetailBinding(rs::DataLink& dsLog, DetailPane& pane)
    : QObject(&pane), pane_(pane) {
    // The memo shows long texts: words wrap, and a word wider than the pane
    // breaks where it must.
    pane_.DBMemo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    dsLog.addObserver(this);
}

// The observer leaves the link by itself; the link may already be gone when
// a window destroys its members before its child widgets.
LogDetailBinding::~LogDetailBinding() = default;

void LogDetailBinding::showCurrentRow() {
    rs::ResultSet* set = dataLink() ? dataLink()->resultSet() : nullptr;
    const bool hasRow = set && set->isActive() && set->recNo() > 0;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {pane_.DBEdit1, "DATA"}, {pane_.DBEdit2, "HORA"},   {pane_.DBEdit3, "USUARIO"},
        {pane_.DBEdit4, "ACAO"}, {pane_.DBEdit5, "TABELA"},
    };
    for (const auto& [edit, column] : fields) {
        const QString name = QString::fromLatin1(column);
        edit->setText(hasRow && set->fieldIndex(name) >= 0 ? displayText(set->fieldValue(name))
                                                           : QString());
        edit->setCursorPosition(0);
    }
    pane_.DBMemo1->clear();
    if (hasRow && set->fieldIndex(QStringLiteral("LOG")) >= 0)
        pane_.DBMemo1->setPlainText(memoText(set->fieldValue(QStringLiteral("LOG"))));
}

} // namespace qir::ui
