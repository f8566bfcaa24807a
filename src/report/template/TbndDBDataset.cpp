#include "report/template/TbndDBDataset.h"

#include "report/template/ReportError.h"

namespace qir::report {

void TbndDBDataset::initialize(ReportDataSource* source) {
    if (!source)
        throw ReportError(QStringLiteral("DataSet %1 is not connected to data").arg(name));
    source_ = source;
    opened_ = false;
    fieldByAlias_.clear();
    fieldByAskedAlias_.clear();
    // No after-open or before-close hook on the application data set: this
    // dataset keeps nothing that such a hook would refresh. The field list is
    // built afresh at the first use of every run, and every read asks the
    // set itself (eof() asks whether it is still open), so a set closed or
    // reopened under a run reads as the end of its data, never as stale rows.
}

void TbndDBDataset::finalize() {
    if (source_ && closeDataSource)
        source_->close();
    source_ = nullptr;
    opened_ = false;
}

// The first use in a run opens the data set and resolves the aliases, so a
// template whose dataset is never read does not open it.
void TbndDBDataset::ensureOpen() {
    if (opened_)
        return;
    source_->open();
    const QStringList fields = source_->fieldNames();
    fieldByAlias_.clear();
    fieldByAskedAlias_.clear();
    if (fieldAliases.isEmpty()) {
        for (const QString& field : fields)
            fieldByAlias_.insert(field.toUpper(), field);
    }
    for (const QString& line : fieldAliases) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString field = eq < 0 ? line : line.left(eq);
        const QString alias = eq < 0 ? line : line.mid(eq + 1);
        if (field.startsWith(QLatin1Char('-')))
            continue; // a hidden field
        for (const QString& known : fields) {
            if (known.compare(field, Qt::CaseInsensitive) == 0) {
                fieldByAlias_.insert(alias.toUpper(), known);
                break;
            }
        }
    }
    opened_ = true;
}

void TbndDBDataset::first() {
    ensureOpen();
    source_->first();
}

void TbndDBDataset::next() {
    ensureOpen();
    source_->next();
}

void TbndDBDataset::prior() {
    ensureOpen();
    source_->prior();
}

bool TbndDBDataset::eof() const {
    return !opened_ || !source_->active() || source_->eof();
}

QString TbndDBDataset::fieldOf(const QString& alias) {
    ensureOpen();
    // Each memo asks with the same spelling on every row: remembered as
    // asked, without a conversion per row.
    const auto asked = fieldByAskedAlias_.constFind(alias);
    if (asked != fieldByAskedAlias_.constEnd())
        return *asked;
    const QString field = fieldByAlias_.value(alias.toUpper());
    fieldByAskedAlias_.insert(alias, field);
    return field;
}

bool TbndDBDataset::hasField(const QString& alias) {
    return !fieldOf(alias).isEmpty();
}

bool TbndDBDataset::isBlobField(const QString& alias) {
    const QString field = fieldOf(alias);
    return !field.isEmpty() && source_->fieldKind(field) == FieldKind::Blob;
}

FieldKind TbndDBDataset::fieldKind(const QString& alias) {
    return source_->fieldKind(fieldOf(alias));
}

QVariant TbndDBDataset::value(const QString& alias) {
    return source_->value(fieldOf(alias));
}

QString TbndDBDataset::displayText(const QString& alias) {
    return source_->displayText(fieldOf(alias));
}

QString TbndDBDataset::fieldNotFoundText(const QString& alias) const {
    return QStringLiteral("Field not found: %1.\"%2\"").arg(userName, alias);
}

} // namespace qir::report
