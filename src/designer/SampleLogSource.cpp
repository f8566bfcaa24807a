/*
 * Serves a fixed table of made-up log rows as a report data source. The constructor fills `rows_`
 * once, the cursor methods in the header move `row_` over it, `value` reads a field of the current
 * row, and `displayText` turns that value into the text a report prints.
 */
#include "designer/SampleLogSource.h"

#include <QDate>
#include <QTime>

namespace qir::designer {

// Each row's date is one start day plus one day per six rows (rows 0–5 share a day, row 6 is the
// next), and its time is 08:00 plus 1337 seconds per row. Row 1 is 08:22:17, and later times wrap
// past midnight. Users and actions both cycle on i % 3, so each user always has the same action,
// while tables cycle on i % 4.
SampleLogSource::SampleLogSource(int count) {
    static const char* const users[] = {"ANA", "BRUNO", "CARLA"};
    static const char* const actions[] = {"INCLUIU", "ALTEROU", "EXCLUIU"};
    static const char* const tables[] = {"CLIENTES", "FATURAS", "PRODUTOS", "CONTRATOS"};
    for (int i = 0; i < count; ++i) {
        rows_.push_back({i + 1, QDate(2024, 3, 1).addDays(i / 6), QTime(8, 0).addSecs(i * 1337),
                         QString::fromLatin1(users[i % 3]), QString::fromLatin1(actions[i % 3]),
                         QString::fromLatin1(tables[i % 4]), QStringLiteral("FATURAMENTO"),
                         QStringLiteral("Registro %1 de exemplo").arg(i + 1)});
    }
}

QStringList SampleLogSource::fieldNames() const {
    return {QStringLiteral("ID"),      QStringLiteral("DATA"), QStringLiteral("HORA"),
            QStringLiteral("USUARIO"), QStringLiteral("ACAO"), QStringLiteral("TABELA"),
            QStringLiteral("MODULO"),  QStringLiteral("LOG")};
}

report::FieldKind SampleLogSource::fieldKind(const QString& field) const {
    if (field == QLatin1String("ID"))
        return report::FieldKind::Integer;
    if (field == QLatin1String("DATA"))
        return report::FieldKind::Date;
    if (field == QLatin1String("HORA"))
        return report::FieldKind::Time;
    return report::FieldKind::String;
}

// `rows_.at` throws std::out_of_range once `next()` has gone past the last row or the table is
// empty. ID comes back as a double, and an unknown field falls through to the LOG text.
QVariant SampleLogSource::value(const QString& field) {
    const Row& r = rows_.at(std::size_t(row_));
    if (field == QLatin1String("ID"))
        return double(r.id);
    if (field == QLatin1String("DATA"))
        return r.date;
    if (field == QLatin1String("HORA"))
        return r.time;
    if (field == QLatin1String("USUARIO"))
        return r.user;
    if (field == QLatin1String("ACAO"))
        return r.action;
    if (field == QLatin1String("TABELA"))
        return r.table;
    if (field == QLatin1String("MODULO"))
        return r.module;
    return r.log;
}

QString SampleLogSource::displayText(const QString& field) {
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QTime)
        return v.toTime().toString(QStringLiteral("hh:mm:ss"));
    // ID arrives as a double, so it is printed through toInt: 5.0 gives "5", not "5.0".
    if (field == QLatin1String("ID"))
        return QString::number(v.toInt());
    return v.toString();
}

} // namespace qir::designer
