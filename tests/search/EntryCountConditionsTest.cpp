/*
 * Checks entryCountConditions, which rewrites a search statement's conditions on DATA and HORA as
 * conditions on count columns. It returns nothing when the counts cannot answer the statement.
 * Date bounds pass through unchanged, while time bounds become minute-of-day numbers.
 */
#include "search/EntryCountConditions.h"

#include <gtest/gtest.h>

namespace {

using qir::search::entryCountConditions;

TEST(EntryCountConditions, DatesAndMinuteBoundsBecomeConditionsOnTheCounts) {
    struct Case {
        const char* where;
        const char* counted; // nullptr: not answered by the counts
        bool wholeHours;
    };
    // A lower bound at :00 seconds becomes hour×60+minute, so 08:30:00 gives 510. An upper bound
    // at :59 seconds names its minute, so 17:00:59 gives 1020. wholeHours is expected true in the
    // cases whose time bounds, if any, lie on hour edges.
    const Case cases[] = {
        {"(HORA >= '00:00:00')", "(MINUTE_OF_DAY >= 0)", true},
        {"(DATA >= '01/31/2024') AND (DATA <= '02/01/2024')",
         "(DATA >= '01/31/2024') AND (DATA <= '02/01/2024')", true},
        {"(HORA >= '08:30:00') AND (HORA <= '17:00:59')",
         "(MINUTE_OF_DAY >= 510) AND (MINUTE_OF_DAY < 1020 OR (MINUTE_OF_DAY = 1020 AND LATE = 0))",
         false},
        {"(HORA <= '09:59:59')", "(MINUTE_OF_DAY < 599 OR (MINUTE_OF_DAY = 599 AND LATE = 0))",
         true},
        // A literal that is not a time the search writes, a bound inside a
        // minute, any other column: the entries are counted.
        {"(HORA >= '08:30:15')", nullptr, false},
        {"(HORA <= '17:00:00')", nullptr, false},
        {"(HORA >= '8:30')", nullptr, false},
        {"(DATA >= '01/31/2024') AND (UPPER(USUARIO) = 'ANA')", nullptr, false},
        {"(UPPER(LOG) LIKE '%DATA >= ''X''%')", nullptr, false},
    };
    for (const Case& c : cases) {
        // Each WHERE text is wrapped in the search's SELECT … ORDER BY ID shape before it is
        // converted.
        const QString statement =
            QStringLiteral("SELECT * FROM LOG WHERE %1 ORDER BY ID").arg(QLatin1String(c.where));
        const auto counted = entryCountConditions(statement);
        // A null expectation means the function must return std::nullopt.
        if (!c.counted) {
            EXPECT_EQ(counted, std::nullopt) << c.where;
            continue;
        }
        ASSERT_TRUE(counted) << c.where;
        EXPECT_EQ(counted->where, QLatin1String(c.counted));
        EXPECT_EQ(counted->wholeHours, c.wholeHours) << c.where;
    }
}

} // namespace
