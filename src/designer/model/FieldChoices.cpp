/*
 * Lists what the field picker can insert: every field of the datasets the report uses, written as
 * a bracketed, quoted reference, plus a fixed list of system variables. datasetFields reads each
 * dataset's "field=alias" lines, and fieldChoices prefixes the names with the dataset's name.
 */
#include "designer/model/FieldChoices.h"

namespace qir::designer {

QStringList datasetFields(const report::TbndDBDataset& dataset) {
    QStringList fields;
    for (const QString& line : dataset.fieldAliases) {
        // "USUARIO=Usuário" yields field USUARIO, listed as Usuário. "DATA" has no alias and is
        // listed as DATA. A line starting with "-" is skipped.
        const QString field = line.section(QLatin1Char('='), 0, 0);
        if (field.startsWith(QLatin1Char('-')))
            continue;
        const QString alias = line.section(QLatin1Char('='), 1);
        fields.append(alias.isEmpty() ? field : alias);
    }
    return fields;
}

QStringList fieldChoices(const report::TbndReport& report) {
    QStringList choices;
    for (const auto& dataset : report.datasets) {
        // Only datasets named in the report's reportDataSets are offered.
        if (!report.reportDataSets.contains(dataset->userName))
            continue;
        for (const QString& field : datasetFields(*dataset))
            choices.append(QStringLiteral("[%1.\"%2\"]").arg(dataset->userName, field));
    }
    return choices;
}

QStringList systemVariables() {
    return {QStringLiteral("[PAGE#]"), QStringLiteral("[TOTALPAGES#]"), QStringLiteral("[DATE]"),
            QStringLiteral("[TIME]"), QStringLiteral("[LINE#]")};
}

} // namespace qir::designer
