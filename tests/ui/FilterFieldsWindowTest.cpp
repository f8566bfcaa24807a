// The window's filter fields against the search's table of filter fields:
// every row has its widget, in the group the row names, read into the
// row's text.
#include "MainWindowFixture.h"
#include "search/FilterFields.h"
#include "ui/MaskedEdit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace {

using qir::test::MainWindowFixture;
namespace search = qir::search;

using FilterFieldsWindowTest = MainWindowFixture;

// Puts a text into the field that reads back as the same text: a date or a
// time that fills its mask, an option name in a free-text field.
QString fillIn(QWidget* field, const search::FilterFieldRow& row) {
    QString text = QString::fromLatin1(row.cliOption);
    if (row.kind == search::FilterKind::Date)
        text = QStringLiteral("0%1/02/2016").arg(static_cast<int>(row.field) + 1);
    if (row.kind == search::FilterKind::Time)
        text = QStringLiteral("0%1:30").arg(static_cast<int>(row.field) + 1);
    if (auto* list = qobject_cast<QComboBox*>(field))
        list->setEditText(text);
    else
        qobject_cast<QLineEdit*>(field)->setText(text);
    return text;
}

TEST_F(FilterFieldsWindowTest, EveryFilterHasItsFieldInItsGroupReadIntoItsText) {
    qir::ui::TfrmPrincipal_Log& w = create();
    std::vector<QString> given;
    for (const search::FilterFieldRow& row : search::filterFields()) {
        QWidget* field = w.filterField(row.field);
        ASSERT_NE(field, nullptr) << row.cliOption;
        const auto* group = qobject_cast<const QGroupBox*>(field->parentWidget());
        ASSERT_NE(group, nullptr) << row.cliOption;
        EXPECT_EQ(group->title(), QString::fromUtf8(row.caption)) << row.cliOption;
        // A masked field for a date or a time, and of the right kind.
        const auto* masked = qobject_cast<const qir::ui::MaskedEdit*>(field);
        EXPECT_EQ(masked != nullptr, row.kind != search::FilterKind::Text) << row.cliOption;
        given.push_back(fillIn(field, row));
    }
    const search::FilterTexts texts = w.filterTexts();
    std::size_t i = 0;
    for (const search::FilterFieldRow& row : search::filterFields())
        EXPECT_EQ(texts.*row.text, given[i++]) << row.cliOption;
}

} // namespace
