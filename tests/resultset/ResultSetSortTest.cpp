// The sort field: the exact ordering procedure (where equal values land),
// the comparison of each kind, and how setting the field behaves.
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "resultset/ResultSetError.h"
#include "resultset/SortKeys.h"
#include "resultset/SortProcedure.h"
#include "resultset/TextCollation.h"
#include "support/LogRows.h"

#include <climits>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace qir::test {
namespace {

using rs::ResultSet;

// The ordering procedure transcribed literally, positions 1..N with the
// sentinels at 0 and N+1, to check the library's version against: keys[k]
// is the sort key of the row at position k, rows[k] the row.
struct LiteralSort {
    std::vector<long> keys;
    std::vector<int> rows;
    // n is the count of real rows, held at positions 1 through n.
    long n;

    bool less(long a, long b) const { return keys[a] < keys[b]; }
    void swap(long a, long b) {
        std::swap(keys[a], keys[b]);
        std::swap(rows[a], rows[b]);
    }
    // Median of three: after the compare-and-swaps keys[lo] holds the median of lo, mid and hi,
    // and keys[hi] is not below it. For example, keys 5,1,3 become 3,1,5, and 3 is the pivot.
    void quick(long lo, long hi) {
        const long mid = lo + (hi - lo) / 2;
        if (less(hi, lo))
            swap(lo, hi);
        if (less(lo, mid)) {
            swap(lo, mid);
            if (less(hi, lo))
                swap(lo, hi);
        }
        const long pivot = keys[lo];
        // Both scans stop on keys equal to the pivot, so equal rows are swapped across the split;
        // this is where load order is lost. The i scan stops at hi at the latest and the j scan at
        // lo at the latest.
        long i = lo, j = hi + 1;
        for (;;) {
            do
                ++i;
            while (keys[i] < pivot);
            do
                --j;
            while (pivot < keys[j]);
            if (j > i)
                swap(i, j);
            else
                break;
        }
        // The pivot row moves to j, its final place, and both sides exclude it.
        swap(lo, j);
        long aLo = lo, aHi = j - 1, bLo = j + 1, bHi = hi;
        // The smaller side is handled first, and a side of ten rows or fewer is left for the
        // insertion pass.
        if (aHi - aLo > bHi - bLo) {
            std::swap(aLo, bLo);
            std::swap(aHi, bHi);
        }
        if (aHi - aLo + 1 > 10)
            quick(aLo, aHi);
        if (bHi - bLo + 1 > 10)
            quick(bLo, bHi);
    }
    // The keys are framed by the sentinels, quicksorted only when there are more than ten, and
    // then finished by insertion. The insertion pass moves a row only past strictly greater keys,
    // so it never reorders equal keys. The result is the list of input indices in their final
    // order.
    std::vector<int> run(const std::vector<long>& input) {
        n = static_cast<long>(input.size());
        keys.assign(1, LONG_MIN);
        rows.assign(1, -1);
        for (long k = 0; k < n; ++k) {
            keys.push_back(input[k]);
            rows.push_back(static_cast<int>(k));
        }
        keys.push_back(LONG_MAX);
        rows.push_back(-1);
        if (n > 10)
            quick(1, n);
        for (long i = 2; i <= n; ++i) {
            const long key = keys[i];
            const int row = rows[i];
            long j = i - 1;
            while (key < keys[j]) { // keys[0] stops it
                keys[j + 1] = keys[j];
                rows[j + 1] = rows[j];
                --j;
            }
            keys[j + 1] = key;
            rows[j + 1] = row;
        }
        return {rows.begin() + 1, rows.begin() + 1 + n};
    }
};

// Each key is paired with its input index and sorted on the key alone, so ties show up as index
// permutations in the same form LiteralSort returns.
std::vector<int> librarySort(const std::vector<long>& input) {
    struct Item {
        long key;
        int row;
    };
    std::vector<Item> items;
    for (std::size_t k = 0; k < input.size(); ++k)
        items.push_back({input[k], static_cast<int>(k)});
    rs::sortByProcedure(items, [](const Item& a, const Item& b) { return a.key < b.key; });
    std::vector<int> rows;
    for (const Item& i : items)
        rows.push_back(i.row);
    return rows;
}

// The permutations must be identical, equal keys included, not merely both sorted. The seed is
// fixed so a failure repeats, and sizes 10 and 11 straddle the quicksort threshold.
TEST(SortProcedure, LeavesEqualKeysExactlyWhereTheLiteralProcedureDoes) {
    std::mt19937 random(20161105);
    // Sizes around the insertion-only limit and larger; few distinct keys so
    // that many rows are equal.
    for (const int n : {0, 1, 2, 10, 11, 12, 13, 21, 22, 50, 257, 1000, 5003}) {
        for (const int distinct : {1, 2, 3, 7, 1000}) {
            std::uniform_int_distribution<long> pick(0, distinct - 1);
            std::vector<long> keys(n);
            for (long& k : keys)
                k = pick(random);
            SCOPED_TRACE(testing::Message() << n << " rows, " << distinct << " keys");
            const std::vector<int> expected = LiteralSort{}.run(keys);
            ASSERT_EQ(librarySort(keys), expected);
            ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end(),
                                       [&](int a, int b) { return keys[a] < keys[b]; }));
        }
    }
    // Already sorted and reverse-sorted input, the usual traps of a quicksort.
    std::vector<long> ascending(3000), descending(3000);
    for (long k = 0; k < 3000; ++k) {
        // Each key appears three times in a row: ascending goes 0,0,0,1,1,1 up to 999, and
        // descending goes from 3000 down to 2001.
        ascending[k] = k / 3;
        descending[k] = 3000 - k / 3;
    }
    EXPECT_EQ(librarySort(ascending), LiteralSort{}.run(ascending));
    EXPECT_EQ(librarySort(descending), LiteralSort{}.run(descending));
}

// With eleven equal keys the scans stop at every position, so 2 swaps with 11, 3 with 10 and so on
// up to 6 with 7, and then the pivot swaps into position 6. The resulting input indices are
// 6,10,9,8,7,0,5,4,3,2,1, and the insertion pass leaves them unchanged.
TEST(SortProcedure, TenEqualRowsKeepLoadOrderElevenDoNot) {
    // With ten rows the insertion pass alone runs and keeps load order; the
    // quicksort's swaps reorder eleven equal rows.
    std::vector<long> ten(10, 7), eleven(11, 7);
    std::vector<int> loadOrder(10);
    std::iota(loadOrder.begin(), loadOrder.end(), 0);
    EXPECT_EQ(librarySort(ten), loadOrder);
    const std::vector<int> order = librarySort(eleven);
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order, LiteralSort{}.run(eleven));
}

TEST(TextCollation, OrdersLikeADictionaryWithAccentsThenCaseAsFinerDifferences) {
    const rs::TextCollation collation;
    // Windows-1252 bytes, as the connection delivers them.
    const std::vector<QByteArray> ordered = {cp("_x"), cp("1"),    cp("a"),    cp("A"),    cp("á"),
                                             cp("Á"),  cp("acao"), cp("Acao"), cp("ação"), cp("b"),
                                             cp("B"),  cp("zé"),   cp("Zeca")};
    // Each neighbouring pair must compare below one way and above the other, and the appended sort
    // keys must compare the same way byte by byte. "Acao" before "ação" shows that an accent
    // outranks case.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        SCOPED_TRACE(ordered[i].toHex().constData());
        EXPECT_LT(collation.compare(ordered[i], ordered[i + 1]), 0);
        EXPECT_GT(collation.compare(ordered[i + 1], ordered[i]), 0);
        std::vector<std::uint8_t> a, b;
        collation.appendSortKey(ordered[i], a);
        collation.appendSortKey(ordered[i + 1], b);
        EXPECT_TRUE(std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end()));
    }
    EXPECT_EQ(collation.compare(cp("Zé"), cp("Zé")), 0);
}

// Keys must order texts as the collation does, both when a column repeats a
// few texts and when nearly every text is different (the keys are then made
// per row rather than per distinct text).
TEST(SortKeys, RankTextsExactlyAsTheCollationOrdersThem) {
    // Four-character texts are drawn from the first 3 letters (81 possible texts) or from all 18
    // (thousands). Every 97th row has a null USUARIO, and the other columns from kData up to kLog
    // are null.
    const rs::TextCollation collation;
    std::mt19937 random(3);
    const QByteArray letters = cp("aAáÁbBcCçÇeEéÉ oO-");
    for (const int alphabet : {3, 18}) {
        rs::RowStore rows(logFields());
        std::vector<QByteArray> texts;
        for (int r = 0; r < 20000; ++r) {
            QByteArray t;
            for (int i = 0; i < 4; ++i)
                t += letters[random() % alphabet];
            texts.push_back(t);
            rows.appendDouble(kId, r);
            for (int c = kData; c < kLog; ++c)
                (c == kUsuario && r % 97 != 0) ? rows.appendText(c, t) : rows.appendNull(c);
            rows.endRow();
        }
        const std::vector<std::uint64_t> keys = rs::sortKeys(rows, kUsuario, collation);
        for (int i = 0; i < 20000; ++i) {
            const int a = random() % 20000, b = random() % 20000;
            const bool nullA = a % 97 == 0, nullB = b % 97 == 0;
            // A null ranks below any text, and two nulls are equal. For example, a null a and a
            // text b give 1 - 0 = 1 taken negatively, that is -1.
            const int expected =
                nullA || nullB ? int(nullB) - int(nullA) : collation.compare(texts[a], texts[b]);
            // Only the sign is compared, since the keys are ranks, not collation results.
            const int got = keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0;
            ASSERT_EQ(got, expected < 0   ? -1
                           : expected > 0 ? 1
                                          : 0)
                << texts[a].toHex().constData() << " vs " << texts[b].toHex().constData();
        }
    }
}

// A null tabela produces a null TABELA field and "" produces an empty one; the user text goes
// through cp.
LogRow entry(double id, const char* user, const char* tabela = "T") {
    LogRow r;
    r.id = id;
    r.usuario = cp(user);
    r.acao = "ENTROU";
    r.tabela = tabela ? std::optional<QByteArray>(tabela) : std::nullopt;
    return r;
}

std::vector<double> idsInPresentedOrder(ResultSet& cds) {
    std::vector<double> ids;
    for (int recNo = 1; recNo <= cds.recordCount(); ++recNo)
        ids.push_back(std::get<double>(cds.value(recNo, kId)));
    return ids;
}

class SortedSet : public ::testing::Test {
protected:
    // The users differ only by case and accents, and TABELA mixes nulls (rows 2 and 5), an empty
    // text (row 4) and names.
    rs::MemoryProvider provider = logProvider({
        entry(1, "bruno", "CLIENTES"),
        entry(2, "Ana", nullptr),
        entry(3, "álvaro", "PRODUTOS"),
        entry(4, "ana", ""),
        entry(5, "Bruno", nullptr),
        entry(6, "Zé", "AGENDA"),
    });
    ResultSet cds{QStringLiteral("cdsPesq")};
    void SetUp() override { cds.setProvider(&provider); }
};

TEST_F(SortedSet, ASortFieldSetWhileClosedAppliesAtOpenAndSurvivesClose) {
    cds.setIndexFieldNames("USUARIO");
    EXPECT_EQ(cds.indexFieldNames(), "USUARIO");
    cds.open();
    // álvaro < ana < Ana < bruno < Bruno < Zé: dictionary order, not bytes.
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{3, 4, 2, 1, 5, 6}));
    // After open the cursor is on record 1, the first row of the sorted order.
    EXPECT_EQ(cds.recNo(), 1);
    EXPECT_EQ(textOf(cds.fieldValue("USUARIO")), cp("álvaro"));
    cds.close();
    EXPECT_EQ(cds.indexFieldNames(), "USUARIO");
    cds.open();
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{3, 4, 2, 1, 5, 6}));
}

TEST_F(SortedSet, NullsComeFirstThenTheEmptyText) {
    cds.open();
    cds.setIndexFieldNames("TABELA");
    // Rows 2 and 5 are both null and keep load order, then comes the empty row 4, then AGENDA,
    // CLIENTES and PRODUTOS.
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{2, 5, 4, 6, 1, 3}));
}

TEST_F(SortedSet, TheCurrentRowStaysCurrentUnderItsNewRecordNumber) {
    cds.open();
    cds.next(); // ID 2, "Ana"
    cds.setIndexFieldNames("USUARIO");
    EXPECT_EQ(std::get<double>(cds.fieldValue("ID")), 2);
    // "Ana" is third in dictionary order after álvaro and ana, so the same row now has record
    // number 3.
    EXPECT_EQ(cds.recNo(), 3);
    // An empty name restores load order, and the row returns to record number 2.
    cds.setIndexFieldNames("");
    EXPECT_EQ(std::get<double>(cds.fieldValue("ID")), 2);
    EXPECT_EQ(cds.recNo(), 2);
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

class CountingObserver : public rs::DataLinkObserver {
public:
    int sorts = 0;
    void dataSetSorted() override { ++sorts; }
};

TEST_F(SortedSet, TheFieldInForceIsNotSortedAgain) {
    cds.open();
    rs::DataLink link(&cds);
    CountingObserver observer;
    link.addObserver(&observer);
    cds.setIndexFieldNames("USUARIO");
    cds.last();
    // Setting the name already in force sends no second sort notice. eof, which last() set, stays
    // true, and the record number stays 6.
    cds.setIndexFieldNames("USUARIO");
    EXPECT_EQ(observer.sorts, 1);
    EXPECT_EQ(cds.recNo(), 6);
    EXPECT_TRUE(cds.eof());
}

TEST_F(SortedSet, RefusedNamesKeepTheFieldAndTheOrderInForce) {
    cds.open();
    cds.setIndexFieldNames("USUARIO");
    const std::vector<double> before = idsInPresentedOrder(cds);
    struct Case {
        const char* name;
        const char* error;
    };
    // An unknown field is reported with the set's name first; a LOG field is refused for its type.
    for (const Case c :
         {Case{"NOME", "cdsPesq: Field 'NOME' not found"}, Case{"LOG", "Invalid field type."}}) {
        try {
            cds.setIndexFieldNames(c.name);
            ADD_FAILURE() << c.name << " accepted";
        } catch (const DataSetError& e) {
            EXPECT_EQ(e.message(), c.error);
        }
        EXPECT_EQ(cds.indexFieldNames(), "USUARIO");
        EXPECT_EQ(idsInPresentedOrder(cds), before);
    }
}

// The stored name is checked only when the set opens. The open fails with the set left closed, and
// the provider records one release.
TEST_F(SortedSet, AStoredNameTheRowsLackFailsTheOpenAndLeavesTheSetClosed) {
    cds.setIndexFieldNames("NOME");
    try {
        cds.open();
        ADD_FAILURE() << "opened";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), "cdsPesq: Field 'NOME' not found");
    }
    EXPECT_FALSE(cds.isActive());
    EXPECT_EQ(provider.releases(), 1);
}

TEST(ResultSetSort, DatesAndTimesSortAsNumbersNotAsText) {
    std::vector<LogRow> rows;
    // Day/month text order would put 02/01/2017 before 10/12/2016.
    const QDate dates[] = {QDate(2017, 1, 2), QDate(2016, 12, 10), QDate(999, 3, 4),
                           QDate(2016, 12, 9)};
    const QTime times[] = {QTime(10, 0), QTime(9, 59, 59, 999), QTime(0, 0), QTime(23, 59)};
    for (int i = 0; i < 4; ++i) {
        LogRow r;
        r.id = i + 1;
        r.data = dates[i];
        r.hora = times[i];
        rows.push_back(r);
    }
    LogRow undated;
    undated.id = 5;
    rows.push_back(undated);
    rs::MemoryProvider provider = logProvider(rows);
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    cds.open();
    cds.setIndexFieldNames("DATA");
    // Row 5 has no date and no time, so it is first in both orders. By date the order is
    // 999-03-04, 2016-12-09, 2016-12-10, 2017-01-02.
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{5, 3, 4, 2, 1}));
    cds.setIndexFieldNames("HORA");
    // By time the order is 00:00, 09:59:59.999, 10:00, 23:59.
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{5, 3, 2, 1, 4}));
    cds.setIndexFieldNames("ID");
    EXPECT_EQ(idsInPresentedOrder(cds), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(ResultSetSort, SharedValuesLandWhereTheProcedureLeavesThem) {
    // Rows loaded by ascending ID with a few repeated actions: the rows of one
    // action come out in the order the procedure gives, which for more than
    // ten rows is not ascending ID.
    const char* actions[] = {"SAIU", "ENTROU", "SQL", "ENTROU", "MSG"};
    for (const int n : {10, 11, 40, 500}) {
        std::vector<LogRow> rows;
        std::vector<long> keys; // the rank of each row's action
        for (int i = 0; i < n; ++i) {
            LogRow r;
            r.id = i + 1;
            r.acao = actions[(i * 7 + i / 3) % 5];
            rows.push_back(r);
            const QByteArray a = *r.acao;
            // The ranks follow the alphabetical order of the four actions, so sorting the ranks
            // gives the same comparisons the set makes on the texts.
            keys.push_back(a == "ENTROU" ? 1 : a == "MSG" ? 2 : a == "SAIU" ? 3 : 4);
        }
        rs::MemoryProvider provider = logProvider(rows);
        ResultSet cds(QStringLiteral("cdsPesq"));
        cds.setProvider(&provider);
        cds.open();
        cds.setIndexFieldNames("ACAO");
        std::vector<double> expected;
        // LiteralSort returns input positions, and position k holds ID k+1.
        for (const int row : LiteralSort{}.run(keys))
            expected.push_back(row + 1);
        SCOPED_TRACE(n);
        EXPECT_EQ(idsInPresentedOrder(cds), expected);
    }
}

} // namespace
} // namespace qir::test
