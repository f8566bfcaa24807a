/*
 * Tests the single-instance startup, in which restoreRunningInstance asks a listening
 * InstanceBeacon of the same name to emit restoreRequested and returns false when nobody answers.
 * The cases cover no instance, repeated requests, a leftover socket file and a second beacon
 * taking over once the first is destroyed. They also cover the per-user name from instanceName,
 * whose folder only its owner may reach.
 */
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

using qir::startup::InstanceBeacon;
using qir::startup::instanceName;
using qir::startup::restoreRunningInstance;

// A name of its own per test, so that parallel runs and a viewer running on
// the same machine never meet.
QString uniqueName() {
    // The counter makes names differ within one process, and the process id makes them differ
    // across processes.
    static int counter = 0;
    return QStringLiteral("qirlog-test-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

TEST(SingleInstanceTest, NoRunningInstanceMeansNormalStart) {
    // With no beacon listening on a fresh name, the lookup reports no running instance.
    EXPECT_FALSE(restoreRunningInstance(uniqueName(), 500));
}

TEST(SingleInstanceTest, RunningInstanceIsAskedToComeForward) {
    const QString name = uniqueName();
    InstanceBeacon beacon(name);
    beacon.start();
    ASSERT_TRUE(beacon.isListening());
    QSignalSpy restored(&beacon, &InstanceBeacon::restoreRequested);

    EXPECT_TRUE(restoreRunningInstance(name));
    EXPECT_TRUE(restored.wait(3000));
    EXPECT_EQ(restored.count(), 1);

    // And again: the instance keeps answering.
    EXPECT_TRUE(restoreRunningInstance(name));
    EXPECT_TRUE(restored.wait(3000));
    EXPECT_EQ(restored.count(), 2);
}

TEST(SingleInstanceTest, SocketLeftByADeadInstanceIsCleared) {
    const QString name = uniqueName();
    // A plain file sits at the path a Unix local socket of this name uses, standing for one left
    // behind by an instance that died.
    const QString path = QDir::tempPath() + QLatin1Char('/') + name;
    {
        QFile leftover(path);
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    // The leftover file answers nothing, so the lookup still fails, and the beacon must then
    // listen in spite of it.
    EXPECT_FALSE(restoreRunningInstance(name, 500));

    InstanceBeacon beacon(name);
    beacon.start();
    EXPECT_TRUE(beacon.isListening());
    QSignalSpy restored(&beacon, &InstanceBeacon::restoreRequested);
    EXPECT_TRUE(restoreRunningInstance(name));
    EXPECT_TRUE(restored.wait(3000));
}

TEST(SingleInstanceTest, SecondInstanceTakesOverWhenTheFirstEnds) {
    const QString name = uniqueName();
    auto first = std::make_unique<InstanceBeacon>(name);
    first->start();
    ASSERT_TRUE(first->isListening());

    InstanceBeacon second(name);
    // A short retry interval lets the second beacon claim the name well inside the 2000 ms wait
    // below.
    second.setRetryInterval(50);
    second.start();
    // The name is taken, so the second beacon is not listening yet.
    EXPECT_FALSE(second.isListening());

    // Destroying the first beacon frees the name for the second one's retries.
    first.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.isListening(); }, 2000));
    QSignalSpy restored(&second, &InstanceBeacon::restoreRequested);
    EXPECT_TRUE(restoreRunningInstance(name));
    EXPECT_TRUE(restored.wait(3000));
}

TEST(SingleInstanceTest, TheNameIsTheUsersOwnAndOnlyTheUserReachesIt) {
    const QString title = uniqueName();
    const QString name = instanceName(title);
    const QFileInfo folder(QFileInfo(name).absolutePath());
    ASSERT_TRUE(folder.isDir()) << name.toStdString();
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    // The folder holding the socket must grant nothing to group or others and must belong to the
    // home folder's owner.
    EXPECT_FALSE(folder.permissions() & others) << folder.filePath().toStdString();
    EXPECT_EQ(folder.ownerId(), QFileInfo(QDir::homePath()).ownerId());

    InstanceBeacon beacon(name);
    beacon.start();
    ASSERT_TRUE(beacon.isListening());
    // The socket file itself also grants nothing to group or others.
    EXPECT_FALSE(QFileInfo(name).permissions() & others);
}

TEST(SingleInstanceTest, AListenerOnTheMachineWideNameEndsNoStart) {
    // Anybody on the machine may listen on the bare title; a start looks for
    // its own user's instance only and goes on.
    const QString title = uniqueName();
    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(title));
    // A listener on the bare title is not found under the per-user name.
    EXPECT_FALSE(restoreRunningInstance(instanceName(title), 500));

    InstanceBeacon own(instanceName(title));
    own.start();
    EXPECT_TRUE(own.isListening());
    QSignalSpy restored(&own, &InstanceBeacon::restoreRequested);
    EXPECT_TRUE(restoreRunningInstance(instanceName(title)));
    EXPECT_TRUE(restored.wait(3000));
}

TEST(SingleInstanceTest, WithoutAPrivateRuntimeFolderTheCheckIsSkipped) {
    // The runtime folder, and the one Qt falls back to in the temporary
    // folder, made by another user (anybody may make the latter in /tmp):
    // no name at all, rather than a machine-wide one another user could
    // listen on.
    QTemporaryDir dir;
    const QString foreign = dir.filePath(QStringLiteral("runtime"));
    const QString fallback = dir.filePath(QStringLiteral("runtime-") +
                                          QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_name));
    for (const QString& folder : {foreign, fallback}) {
        ASSERT_TRUE(QDir().mkdir(folder));
        // Hands each folder to another user id, and the test is skipped without the rights to do
        // so.
        if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
            GTEST_SKIP() << "cannot give a folder away here (needs root)";
    }
    const auto setOrUnset = [](const char* variable, bool wasSet, const QByteArray& value) {
        if (wasSet)
            qputenv(variable, value);
        else
            qunsetenv(variable);
    };
    const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool tmpWasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    // Both variables point at the foreign folders only while instanceName runs, then get back
    // their former values or are unset.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(foreign));
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString title = uniqueName();
    const QString name = instanceName(title);
    setOrUnset("XDG_RUNTIME_DIR", runtimeWasSet, runtime);
    setOrUnset("TMPDIR", tmpWasSet, tmp);
    // An empty name is the answer when no private folder exists.
    EXPECT_EQ(name, QString()) << name.toStdString();

    QLocalServer stranger;
    ASSERT_TRUE(stranger.listen(title));
    // With an empty name the stranger on the bare title is never reached, and the beacon does not
    // listen.
    EXPECT_FALSE(restoreRunningInstance(name, 500));
    InstanceBeacon own(name);
    own.start();
    EXPECT_FALSE(own.isListening());
}

} // namespace
