// Open, close, navigation, record numbers, field access, pending log texts
// and the read-only refusals of the in-memory result set.
#include "resultset/ResultSet.h"

#include "resultset/ResultSetError.h"
#include "support/ErrorOf.h"
#include "support/LogRows.h"

#include <functional>
#include <gtest/gtest.h>

namespace qir::test {
namespace {

using rs::ResultSet;

// Three log rows: one full row, one with empty texts and one with nulls. Their IDs 1 to 3 equal
// the record numbers the tests expect, and the last column holds the log text.
std::vector<LogRow> threeRows() {
    return {
        {1, QDate(2016, 5, 11), QTime(18, 22, 23), "ANA", "ENTROU", std::nullopt, "TESTE", "abc"},
        {2, QDate(2016, 5, 12), QTime(8, 5, 3, 250), "BIA", "INCLUIU", "CLIENTES", "", ""},
        {3, std::nullopt, std::nullopt, std::nullopt, "SAIU", "", "TESTE", std::nullopt},
    };
}

// The provider is declared before cds, so it is built before SetUp hands its address to the set
// and is destroyed after the set.
class OpenSet : public ::testing::Test {
protected:
    rs::MemoryProvider provider = logProvider(threeRows());
    ResultSet cds{QStringLiteral("cdsPesq")};
    // The provider is attached before open, because open loads the rows through it.
    void SetUp() override {
        cds.setProvider(&provider);
        cds.open();
    }
};

TEST_F(OpenSet, HoldsEveryRowInLoadOrderWithTheFirstCurrent) {
    ASSERT_TRUE(cds.isActive());
    EXPECT_FALSE(cds.isEmpty());
    EXPECT_EQ(cds.recordCount(), 3);
    EXPECT_EQ(cds.recNo(), 1);
    EXPECT_TRUE(cds.bof());
    EXPECT_FALSE(cds.eof());
    EXPECT_EQ(cds.fieldCount(), 8);
    // Numbers come back as double, so ID is read with std::get<double>.
    EXPECT_EQ(std::get<double>(cds.fieldValue("ID")), 1);
    EXPECT_EQ(std::get<rs::DayNumber>(cds.fieldValue("DATA")),
              rs::dayNumberFromDate(QDate(2016, 5, 11)));
    // 66143000 ms is 18:22:23 counted from midnight: 18×3600000 + 22×60000 + 23×1000.
    EXPECT_EQ(std::get<rs::TimeOfDay>(cds.fieldValue("HORA")).ms, 66143000u);
    EXPECT_EQ(textOf(cds.fieldValue("USUARIO")), "ANA");
    // TABELA was std::nullopt in the first row, so it reads as null rather than as empty text.
    EXPECT_TRUE(rs::isNull(cds.fieldValue("TABELA")));
    ASSERT_EQ(cds.properties(), logProperties());
}

// Record 2 holds "" in MODULO, and record 3 holds "" in TABELA and nulls in USUARIO, DATA and
// HORA. Each value keeps its own kind.
TEST_F(OpenSet, EmptyTextStaysEmptyAndNullStaysNull) {
    cds.next();
    EXPECT_EQ(textOf(cds.fieldValue("MODULO")), "");
    cds.next();
    EXPECT_EQ(textOf(cds.fieldValue("TABELA")), "");
    EXPECT_TRUE(rs::isNull(cds.fieldValue("USUARIO")));
    EXPECT_TRUE(rs::isNull(cds.fieldValue("DATA")));
    EXPECT_TRUE(rs::isNull(cds.fieldValue("HORA")));
}

// USUARIO is at index 3, counting from zero. An unknown name gets -1 from fieldIndex but an error,
// prefixed with the set's name, from fieldValue.
TEST_F(OpenSet, FieldNamesMatchRegardlessOfCaseAndUnknownNamesAreRefused) {
    EXPECT_EQ(cds.fieldIndex("usuario"), 3);
    EXPECT_EQ(cds.fieldIndex("NOPE"), -1);
    EXPECT_EQ(errorOf([&] { cds.fieldValue("NOPE"); }), "cdsPesq: Field 'NOPE' not found");
}

// Each step: the move, then the expected record number and flags.
TEST_F(OpenSet, NavigationFollowsThePresentedOrderAndStopsAtBothEnds) {
    struct Step {
        const char* move;
        int recNo;
        bool bof;
        bool eof;
    };
    // A flag is set only by a move that cannot go further. Reaching row 3 by next leaves eof false
    // until one more next, while last and first set their flag at once.
    const Step steps[] = {
        {"next", 2, false, false},  {"next", 3, false, false},
        {"next", 3, false, true}, // on the last row: nothing moves, end-of-data set
        {"next", 3, false, true},   {"prior", 2, false, false},
        {"prior", 1, false, false}, {"prior", 1, true, false}, // first row: beginning set
        {"prior", 1, true, false},  {"last", 3, false, true},
        {"first", 1, true, false},  {"last", 3, false, true},
        {"prior", 2, false, false},
    };
    for (const Step& s : steps) {
        const QByteArray move(s.move);
        if (move == "next")
            cds.next();
        else if (move == "prior")
            cds.prior();
        else if (move == "first")
            cds.first();
        else
            cds.last();
        // The trace names the move in any failure reported by the checks below.
        SCOPED_TRACE(s.move);
        EXPECT_EQ(cds.recNo(), s.recNo);
        EXPECT_EQ(cds.bof(), s.bof);
        EXPECT_EQ(cds.eof(), s.eof);
        // ID equals recNo in these rows, so this also checks that the current row really moved,
        // not just the counter.
        EXPECT_EQ(std::get<double>(cds.fieldValue("ID")), s.recNo);
    }
}

TEST_F(OpenSet, CloseDropsRowsAndReopenStartsAfresh) {
    cds.last();
    cds.close();
    EXPECT_FALSE(cds.isActive());
    EXPECT_TRUE(cds.isEmpty());
    EXPECT_EQ(cds.recordCount(), 0);
    EXPECT_EQ(cds.recNo(), 0);
    EXPECT_TRUE(cds.properties().empty());
    // Closing hands the rows back to the provider once.
    EXPECT_EQ(provider.releases(), 1);
    cds.next(); // moves on a closed set do nothing
    EXPECT_TRUE(cds.bof() && cds.eof());

    // Removing the provider's last row before reopening shows that open loads afresh: two rows,
    // with record 1 current.
    provider.table().pop_back();
    cds.open();
    EXPECT_EQ(cds.recordCount(), 2);
    EXPECT_EQ(cds.recNo(), 1);
}

// Each change attempt fails with the same refusal text, and the checks after them confirm that the
// current value and the count are untouched.
TEST_F(OpenSet, RefusesEveryChange) {
    const QString refusal = "cdsPesq: Cannot modify a read-only dataset";
    EXPECT_EQ(errorOf([&] { cds.edit(); }), refusal);
    EXPECT_EQ(errorOf([&] { cds.insert(); }), refusal);
    EXPECT_EQ(errorOf([&] { cds.append(); }), refusal);
    EXPECT_EQ(errorOf([&] { cds.deleteRecord(); }), refusal);
    EXPECT_EQ(errorOf([&] { cds.setFieldValue("USUARIO", QByteArray("X")); }), refusal);
    EXPECT_EQ(textOf(cds.fieldValue("USUARIO")), "ANA");
    EXPECT_EQ(cds.recordCount(), 3);
}

TEST(ResultSetEmpty, HasNoCurrentRowAndEveryMoveKeepsBothFlags) {
    rs::MemoryProvider provider = logProvider({});
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    cds.open();
    EXPECT_TRUE(cds.isActive());
    EXPECT_TRUE(cds.isEmpty());
    EXPECT_EQ(cds.recordCount(), 0);
    EXPECT_EQ(cds.recNo(), 0);
    EXPECT_EQ(cds.fieldCount(), 8);
    // Member-function pointers run all four moves on the same set. With no rows, none of them
    // leaves record 0 or clears either flag.
    for (auto move : {&ResultSet::first, &ResultSet::next, &ResultSet::prior, &ResultSet::last}) {
        (cds.*move)();
        EXPECT_TRUE(cds.bof());
        EXPECT_TRUE(cds.eof());
        EXPECT_EQ(cds.recNo(), 0);
    }
    // With no current row, a field still reads as null rather than failing.
    EXPECT_TRUE(rs::isNull(cds.fieldValue("ID")));
}

// The first open and close succeed, so the failure under test comes on a reopen. The provider's
// error text passes through unchanged, and the set stays closed with no rows.
TEST(ResultSetOpen, AFailedOpenLeavesTheSetClosed) {
    rs::MemoryProvider provider = logProvider(threeRows());
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    cds.open();
    cds.close();
    provider.setOpenError("Dynamic SQL Error");
    EXPECT_EQ(errorOf([&] { cds.open(); }), "Dynamic SQL Error");
    EXPECT_FALSE(cds.isActive());
    EXPECT_EQ(cds.recordCount(), 0);
}

TEST(ResultSetOpen, RowsComeInDefaultOrderWhateverTheProviderSends) {
    std::vector<LogRow> rows = threeRows();
    // After the swap the provider sends IDs 3, 2, 1, yet value(recNo, kId) still returns an ID
    // equal to recNo, so the set orders the rows itself.
    std::swap(rows[0], rows[2]);
    rs::MemoryProvider provider = logProvider(rows);
    ResultSet cds(QStringLiteral("cdsPesq"));
    cds.setProvider(&provider);
    cds.open();
    for (int recNo = 1; recNo <= 3; ++recNo)
        EXPECT_EQ(std::get<double>(cds.value(recNo, kId)), recNo);
}

class PendingLog : public OpenSet {};

TEST_F(PendingLog, EveryLogIsPendingAfterOpenAndIsFetchedOnceOnFirstRead) {
    for (int recNo = 1; recNo <= 3; ++recNo)
        EXPECT_TRUE(cds.isPending(recNo, kLog));
    EXPECT_EQ(textOf(cds.fieldValue("LOG")), "abc");
    EXPECT_EQ(textOf(cds.fieldValue("LOG")), "abc");
    // Two reads of record 1's log cause one fetch. Afterwards record 1 is no longer pending, while
    // record 2 still is.
    EXPECT_EQ(provider.blobFetches(), 1);
    EXPECT_FALSE(cds.isPending(1, kLog));
    EXPECT_TRUE(cds.isPending(2, kLog));
}

TEST_F(PendingLog, EmptyAndNullTextsAreBothHeldAsNull) {
    EXPECT_TRUE(rs::isNull(cds.value(2, kLog))); // empty text in the table
    EXPECT_TRUE(rs::isNull(cds.value(3, kLog))); // null in the table
    EXPECT_TRUE(rs::isNull(cds.value(2, kLog)));
    // Records 2 and 3 are fetched once each. Reading record 2 again costs no fetch, because its
    // Null state is no longer pending.
    EXPECT_EQ(provider.blobFetches(), 2);
    // rows() counts from zero here: index 1 is record 2, whose empty text is stored as Null.
    EXPECT_EQ(cds.rows().blobState(1, kLog), rs::BlobState::Null);
}

TEST_F(PendingLog, ARowFoundByItsNullValuesToo) {
    // Row 3 has null DATA, HORA and USUARIO: it is found by "is null".
    provider.table()[2][kLog] = QByteArray("found");
    // The table's text is changed after open but before the first read, so the value seen is
    // whatever the table holds at fetch time.
    EXPECT_EQ(textOf(cds.value(3, kLog)), "found");
}

TEST_F(PendingLog, ARowChangedSinceTheSearchIsNotFoundAndStaysPending) {
    // The fetch looks the row up by the values loaded at open. With USUARIO altered in the table
    // it finds nothing, fails and leaves the log pending; restoring the value lets the next read
    // succeed.
    provider.table()[0][kUsuario] = QByteArray("OUTRO");
    EXPECT_EQ(errorOf([&] { cds.fieldValue("LOG"); }),
              "Record not found or changed by another user");
    EXPECT_TRUE(cds.isPending(1, kLog));
    provider.table()[0][kUsuario] = QByteArray("ANA");
    EXPECT_EQ(textOf(cds.fieldValue("LOG")), "abc");
}

TEST_F(PendingLog, FetchedTextsLastOnlyAsLongAsOneOpen) {
    cds.fieldValue("LOG");
    cds.close();
    // The text changes while the set is closed. Reopening makes every log pending again, so the
    // new text is read, not the one fetched before.
    provider.table()[0][kLog] = QByteArray("new text");
    cds.open();
    EXPECT_TRUE(cds.isPending(1, kLog));
    EXPECT_EQ(textOf(cds.fieldValue("LOG")), "new text");
}

} // namespace
} // namespace qir::test
