/*
 * Decides whether a start goes on by plain comparisons on the first argument, the DataCenter value
 * and whether qir.ini exists.
 */
#include "core/StartupRules.h"

#include "core/InstallationSettings.h"

#include <QFileInfo>

namespace qir::startup {

bool launchTokenAccepted(const QStringList& argumentsAfterProgram) {
    const QString first =
        argumentsAfterProgram.isEmpty() ? QString() : argumentsAfterProgram.front();
    return first == kLaunchToken;
}

bool singleInstanceRuleApplies(const QString& dataCenter) {
    // Exact match only: an empty DataCenter still applies the rule.
    return dataCenter != QLatin1String("0");
}

bool isFirstRun(const QString& dir) {
    return !QFileInfo(qirIniPath(dir)).isFile();
}

} // namespace qir::startup
