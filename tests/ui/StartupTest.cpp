// The main window's create step: the launch-token and first-run checks.
#include "MainWindowFixture.h"

namespace {

using qir::MessageIcon;
using qir::test::MainWindowFixture;
namespace startup = qir::startup;

// Fixture that replaces the connection-configuration runner with a counting lambda, so tests see
// how often the first-run dialog opens, which widget owns it and what it answers.
class StartupTest : public MainWindowFixture {
protected:
    // Counts the configuration dialogs shown and answers with `tag`.
    void answerConfiguration(int tag) {
        // The lambda captures this, so it must not outlive the fixture; tag is handed back as the
        // dialog's answer, and these tests treat 1 as saved and 0 as not saved.
        qir::ui::setConnectionConfigurationRunner([this, tag](QWidget* owner) {
            ++configurationShown;
            configurationOwner = owner;
            return tag;
        });
    }

    int configurationShown = 0;
    QWidget* configurationOwner = nullptr;
};

TEST_F(StartupTest, RefusesAnythingButTheExactTokenFirst) {
    // Each case misses the accepted argument in one way: no arguments, an empty string, wrong
    // letter case, a trailing underscore, and the right token in second place; only an exact first
    // argument is accepted.
    const QStringList refused[] = {
        {},
        {QString()},
        {QStringLiteral("auditel_quintara")},
        {QStringLiteral("Auditel_Quintara_")},
        {QStringLiteral("-x"), QStringLiteral("Auditel_Quintara")},
    };
    answerConfiguration(1);
    for (const QStringList& args : refused) {
        // The fixture's dialog record keeps growing across create calls, so it is reset for each
        // case and the size check sees only this case's message.
        dialogs.messages.clear();
        dialogs.quitRequests = 0;
        const auto& w = create(args);
        EXPECT_TRUE(w.startRefused()) << args.join(u' ').toStdString();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Atenção"));
        EXPECT_EQ(
            dialogs.messages[0].text,
            QStringLiteral("Este módulo só pode ser executado pelo módulo Principal do sistema!"));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(dialogs.quitRequests, 1);
    }
    // The token check ends the start before any settings check, so the dialog never opens even
    // though the runner would answer saved.
    EXPECT_EQ(configurationShown, 0);
}

TEST_F(StartupTest, WrongTokenWithoutSettingsShowsOnlyTheFirstMessage) {
    // The installation has no settings, yet the wrong token still ends the start first, so only
    // the token message appears and no dialog.
    qir::test::TestInstallation empty;
    qir::setInstallationDir(empty.dir());
    answerConfiguration(1);
    EXPECT_TRUE(create({QStringLiteral("x")}).startRefused());
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(configurationShown, 0);
}

TEST_F(StartupTest, SettingsPresentMeansNoDialog) {
    answerConfiguration(0);
    const auto& w = create();
    EXPECT_FALSE(w.startRefused());
    EXPECT_EQ(configurationShown, 0);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(dialogs.quitRequests, 0);
}

TEST_F(StartupTest, FirstRunWithoutSaveEndsWithTheSecondMessage) {
    qir::test::TestInstallation empty;
    qir::setInstallationDir(empty.dir());
    answerConfiguration(0);
    const auto& w = create();
    EXPECT_EQ(configurationShown, 1);
    // The first-run dialog is owned by the main window being created.
    EXPECT_EQ(configurationOwner, &w);
    // The runner answered 0, so the start is refused with the connection message and one quit
    // request.
    EXPECT_TRUE(w.startRefused());
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(
        dialogs.messages[0].text,
        QStringLiteral("A Configuração de Conexão do Sistema de Log não foi efetuada. O Sistema "
                       "será finalizado!\r\rTente novamente!"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.quitRequests, 1);
}

TEST_F(StartupTest, FirstRunSavedGoesOnAndAsksAgainNextTime) {
    qir::test::TestInstallation empty;
    qir::setInstallationDir(empty.dir());
    answerConfiguration(1);
    EXPECT_FALSE(create().startRefused());
    EXPECT_TRUE(dialogs.messages.empty());
    // The dialog saves system.ini, not qir.ini: the next start asks again.
    create();
    EXPECT_EQ(configurationShown, 2);
}

} // namespace
