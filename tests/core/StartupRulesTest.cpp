/*
 * Checks three startup rules: the token that must come first among the launch arguments, the
 * setting value that decides whether a running instance is looked for, and when an installation
 * counts as a first run. The first-run tests write files into a test installation folder.
 */
#include "core/StartupRules.h"

#include "support/TestInstallation.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using namespace qir::startup;

TEST(LaunchTokenTest, OnlyTheExactTokenAsFirstArgument) {
    struct Case {
        QStringList args;
        bool accepted;
    };
    // Only an exact, case-sensitive match of the first argument counts. Arguments after it are
    // ignored; a blank-padded token, or the token in second place, is refused.
    const Case cases[] = {
        {{QStringLiteral("Auditel_Quintara")}, true},
        {{QStringLiteral("Auditel_Quintara"), QStringLiteral("extra")}, true},
        {{}, false},
        {{QString()}, false},
        {{QStringLiteral("auditel_quintara")}, false},
        {{QStringLiteral("AUDITEL_QUINTARA")}, false},
        {{QStringLiteral("Auditel_Quintara ")}, false},
        {{QStringLiteral("x"), QStringLiteral("Auditel_Quintara")}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(launchTokenAccepted(c.args), c.accepted) << c.args.join(u'|').toStdString();
}

TEST(DataCenterRuleTest, AnythingButExactlyZeroLooksForARunningInstance) {
    EXPECT_FALSE(singleInstanceRuleApplies(QStringLiteral("0")));
    // Only the exact text "0" turns the rule off. Empty text, " 0", "00" and the letter O all keep
    // it on.
    for (const char* value : {"1", "", " 0", "00", "O", "S"})
        EXPECT_TRUE(singleInstanceRuleApplies(QString::fromLatin1(value))) << value;
}

TEST(FirstRunTest, FollowsTheSettingsFileOnly) {
    qir::test::TestInstallation inst;
    EXPECT_TRUE(isFirstRun(inst.dir()));
    qir::test::writeFile(inst.path(QStringLiteral("system.ini")), "[SYSTEM]\r\n");
    // A system.ini alone does not end the first run; only the settings file written next does,
    // even with empty content.
    EXPECT_TRUE(isFirstRun(inst.dir()));
    inst.writeQirIni("");
    EXPECT_FALSE(isFirstRun(inst.dir()));
}

TEST(FirstRunTest, AFolderNamedLikeTheFileIsNoSettingsFile) {
    qir::test::TestInstallation inst;
    ASSERT_TRUE(QDir(inst.dir()).mkdir(QStringLiteral("qir.ini")));
    // The settings file must be a file: a folder with its name leaves the installation at its
    // first run.
    EXPECT_TRUE(isFirstRun(inst.dir()));
}

} // namespace
