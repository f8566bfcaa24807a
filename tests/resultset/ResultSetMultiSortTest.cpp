// Orders on several keys: lexicographic, descending keys, ties by ascending
// ID, and that a single ascending key still runs the sort field's procedure.
#include "core/Error.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "resultset/ResultSetError.h"
#include "resultset/SortField.h"
#include "support/LogRows.h"

#include <gtest/gtest.h>

namespace qir::test {
namespace {

using rs::ResultSet;
using rs::SortField;
using rs::SortFields;

// The ID is read at each record number from 1 to recordCount, so the vector gives the presented
// order rather than the load order.
std::vector<double> idsInOrder(ResultSet& set) {
    std::vector<double> ids;
    for (int r = 1; r <= set.recordCount(); ++r)
        ids.push_back(std::get<double>(set.value(r, kId)));
    return ids;
}

// Fourteen rows: more than ten share each user, so a plain sort field's
// procedure may leave equal users out of ID order while the several-key sort
// must not.
std::vector<LogRow> rows() {
    std::vector<LogRow> r;
    const QDate day(2024, 3, 1);
    for (int i = 1; i <= 14; ++i) {
        // Odd i give "ANA" and even i give "bruno", seven rows each, and the two names also differ
        // in case.
        const QByteArray user = i % 2 ? "ANA" : "bruno";
        // Dates cycle through (i*7)%3: i=1 gives one day after, i=2 two days, i=3 the day itself.
        // Together with minutes of i%4, many keys repeat, so ties must fall to the ID rule.
        std::optional<QDate> data = day.addDays((i * 7) % 3);
        if (i == 5)
            data.reset(); // a null date: lowest ascending, last descending
        r.emplace_back(i, data, QTime(8, i % 4), user, QByteArray("ALTEROU"));
    }
    return r;
}

struct MultiSortTest : ::testing::Test {
    rs::MemoryProvider provider = logProvider(rows());
    ResultSet set{QStringLiteral("cdsPesq")};
    MultiSortTest() { set.setProvider(&provider); }

    // The expected order computed plainly: every key in turn, then ID.
    std::vector<double> expected(const SortFields& fields) {
        std::vector<LogRow> r = rows();
        const auto key = [](const LogRow& row, const QString& name) -> std::pair<bool, QString> {
            if (name == QLatin1String("USUARIO"))
                return {true, QString::fromLatin1(*row.usuario).toUpper()}; // A < b in dictionary
            if (name == QLatin1String("DATA"))
                return {row.data.has_value(),
                        row.data ? row.data->toString(Qt::ISODate) : QString()};
            return {true, row.hora->toString(QStringLiteral("HHmm"))};
        };
        std::stable_sort(r.begin(), r.end(), [&](const LogRow& a, const LogRow& b) {
            for (const SortField& f : fields) {
                const auto ka = key(a, f.name);
                const auto kb = key(b, f.name);
                if (ka != kb)
                    return f.descending ? kb < ka : ka < kb;
            }
            // When every key ties, the lower ID comes first.
            return a.id < b.id;
        });
        std::vector<double> ids;
        for (const LogRow& row : r)
            ids.push_back(row.id);
        return ids;
    }
};

TEST_F(MultiSortTest, SortsOnEveryKeyInTurnWithTiesInIdOrder) {
    const std::vector<SortFields> cases = {
        {{QStringLiteral("USUARIO"), false}, {QStringLiteral("DATA"), true}},
        {{QStringLiteral("DATA"), false}, {QStringLiteral("HORA"), false}},
        {{QStringLiteral("HORA"), true},
         {QStringLiteral("USUARIO"), true},
         {QStringLiteral("DATA"), false}},
        {{QStringLiteral("USUARIO"), true}}, // one descending key: ties by ID too
    };
    // The cases are applied one after another to the same open set, so each sort starts from the
    // order the previous case left, and must still match the plain computation.
    set.open();
    for (const SortFields& fields : cases) {
        set.setSortFields(fields);
        EXPECT_EQ(idsInOrder(set), expected(fields)) << rs::sortFieldsText(fields).toStdString();
    }
}

// Every row's ACAO is "ALTEROU", so all fourteen keys are equal. The test therefore compares how
// one ascending key and setIndexFieldNames with that name place equal rows, which need not be ID
// order.
TEST_F(MultiSortTest, OneAscendingKeyIsTheSortFieldItself) {
    ResultSet single(QStringLiteral("cdsPesq"));
    single.setProvider(&provider);
    single.open();
    single.setIndexFieldNames(QStringLiteral("ACAO"));
    set.open();
    set.setSortFields({{QStringLiteral("ACAO"), false}});
    EXPECT_EQ(idsInOrder(set), idsInOrder(single));
    // indexFieldNames reports the keys as text: commas between them and a leading minus for a
    // descending key.
    EXPECT_EQ(set.indexFieldNames(), QStringLiteral("ACAO"));
    set.setSortFields({{QStringLiteral("ACAO"), false}, {QStringLiteral("DATA"), true}});
    EXPECT_EQ(set.indexFieldNames(), QStringLiteral("ACAO,-DATA"));
}

// Keys set while the set is closed take effect at open. After close and reopen, sortFields still
// reports them and the order is computed again.
TEST_F(MultiSortTest, KeysSetWhileClosedApplyAtOpenAndSurviveClose) {
    const SortFields fields{{QStringLiteral("DATA"), true}, {QStringLiteral("HORA"), false}};
    set.setSortFields(fields);
    set.open();
    EXPECT_EQ(idsInOrder(set), expected(fields));
    set.close();
    set.open();
    EXPECT_EQ(set.sortFields(), fields);
    EXPECT_EQ(idsInOrder(set), expected(fields));
}

TEST_F(MultiSortTest, RefusedKeyLeavesTheOrderAndCurrentRowKeepsItsPlace) {
    set.open();
    const SortFields good{{QStringLiteral("USUARIO"), false}, {QStringLiteral("HORA"), true}};
    set.setSortFields(good);
    set.setRecNo(4);
    const double currentId = std::get<double>(set.fieldValue(kId));
    // An unknown name anywhere in the list, here NOPE after a valid DATA, throws DataSetError, and
    // LOG as a key throws Error. Either way the previous keys and the previous order stay in
    // force.
    EXPECT_THROW(
        set.setSortFields({{QStringLiteral("DATA"), false}, {QStringLiteral("NOPE"), false}}),
        DataSetError);
    EXPECT_THROW(set.setSortFields({{QStringLiteral("LOG"), true}}), Error);
    EXPECT_EQ(set.sortFields(), good);
    EXPECT_EQ(idsInOrder(set), expected(good));
    // The row that was record 4 under the good order is still current after this sort; it is
    // identified by its ID, not by its record number.
    set.setSortFields({{QStringLiteral("DATA"), true}});
    EXPECT_EQ(std::get<double>(set.fieldValue(kId)), currentId);
}

TEST(SortFieldText, ReadsMinusAsDescendingAndRefusesEmptyOrRepeatedNames) {
    // Spaces around names are trimmed and a leading minus marks a key descending; the text form
    // joins keys with commas and no spaces.
    const SortFields parsed = rs::parseSortFields(QStringLiteral("USUARIO, -DATA,HORA"));
    const SortFields expected{{QStringLiteral("USUARIO"), false},
                              {QStringLiteral("DATA"), true},
                              {QStringLiteral("HORA"), false}};
    EXPECT_EQ(parsed, expected);
    EXPECT_EQ(rs::sortFieldsText(parsed), QStringLiteral("USUARIO,-DATA,HORA"));
    // The parser refuses empty text, a trailing empty name, a lone minus, and a name given twice,
    // even when the repeat differs in case or in direction.
    for (const char* bad : {"", "DATA,", "-", "DATA,data", "DATA,-DATA"})
        EXPECT_THROW(rs::parseSortFields(QString::fromLatin1(bad)), Error) << bad;
}

TEST(SortFieldText, CtrlClickAddsAKeyOrTurnsItsDirection) {
    // A new name is appended ascending, and a name already present flips its direction in place.
    // One ascending key counts as plain order, but a single descending key does not.
    SortFields f = rs::withKeyToggled({}, QStringLiteral("DATA"));
    EXPECT_TRUE(rs::isPlainOrder(f));
    f = rs::withKeyToggled(f, QStringLiteral("USUARIO"));
    f = rs::withKeyToggled(f, QStringLiteral("DATA"));
    EXPECT_EQ(rs::sortFieldsText(f), QStringLiteral("-DATA,USUARIO"));
    EXPECT_FALSE(rs::isPlainOrder(f));
    EXPECT_FALSE(rs::isPlainOrder({{QStringLiteral("HORA"), true}}));
    // "usuario" matches USUARIO regardless of case, so it flips that key's direction instead of
    // adding a new key.
    EXPECT_EQ(rs::sortFieldsText(rs::withKeyToggled(f, QStringLiteral("usuario"))),
              QStringLiteral("-DATA,-USUARIO"));
}

} // namespace
} // namespace qir::test
