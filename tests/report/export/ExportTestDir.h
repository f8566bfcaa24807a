#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qir::exports::testing {

// Each test writes into a fresh folder, removed afterwards; with
// QIRLOG_KEEP_EXPORTS=DIR the files are kept under DIR/<test name> for a look.
class ExportTestDir : public ::testing::Test {
protected:
    void SetUp() override {
        const QString keep = qEnvironmentVariable("QIRLOG_KEEP_EXPORTS");
        if (!keep.isEmpty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            kept_ = QDir(keep).filePath(QString::fromLatin1(info->test_suite_name()) +
                                        QLatin1Char('.') + QString::fromLatin1(info->name()));
            QDir(kept_).removeRecursively();
            QDir().mkpath(kept_);
        }
    }
    QString folder() const { return kept_.isEmpty() ? dir_.path() : kept_; }
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }

private:
    QTemporaryDir dir_;
    QString kept_;
};

} // namespace qir::exports::testing
