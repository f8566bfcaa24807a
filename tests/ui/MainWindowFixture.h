#pragma once

#include "core/InstallationDir.h"
#include "core/StartupRules.h"
#include "data/Dados_Log.h"
#include "support/RecordingDialogs.h"
#include "support/TestLogDatabase.h"
#include "ui/FirstRunConfiguration.h"
#include "ui/MainWindow.h"
#include "ui/PictureButton.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace qir::test {

// A main window over a private log database, with the message boxes
// recorded. The database is made once per test suite (it is slow to
// create); tests that need another state make their own.
class MainWindowFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sharedDatabase_ = new TestLogDatabase(); }
    static void TearDownTestSuite() {
        delete sharedDatabase_;
        sharedDatabase_ = nullptr;
    }

    void SetUp() override { setInstallationDir(sharedDatabase_->installationDir()); }
    void TearDown() override {
        window.reset();
        dataModule.reset();
        ui::setConnectionConfigurationRunner({});
        setInstallationDir(QString());
    }

    static TestLogDatabase& database() { return *sharedDatabase_; }

    // Creates the window as start-up does, with the launch token unless
    // other arguments are given.
    // The data module is made first, as start-up does, and kept across
    // windows of the same test.
    ui::TfrmPrincipal_Log& create(QStringList arguments = {startup::kLaunchToken}) {
        window.reset();
        if (!dataModule)
            dataModule = std::make_unique<TdmLog>();
        window = std::make_unique<ui::TfrmPrincipal_Log>(std::move(arguments));
        return *window;
    }

    // Creates and shows it (running the show step), active and focused.
    ui::TfrmPrincipal_Log& createShown() {
        create();
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    RecordingDialogs dialogs;
    std::unique_ptr<TdmLog> dataModule;
    std::unique_ptr<ui::TfrmPrincipal_Log> window;

private:
    static inline TestLogDatabase* sharedDatabase_ = nullptr;
};

} // namespace qir::test
