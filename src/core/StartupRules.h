#pragma once

#include <QString>
#include <QStringList>

// The rules that decide whether a start goes on, kept apart from the windows
// that apply them.
namespace qir::startup {

// The application title. A running instance carries it, and a later start
// finds that instance by it.
inline const QString kApplicationTitle = QStringLiteral("AuditelQir Quintara");

// What the suite's main module passes as the first argument.
inline const QString kLaunchToken = QStringLiteral("Auditel_Quintara");

inline const QString kRefusedTitle = QStringLiteral("Atenção");
inline const QString kLaunchRefusedMessage =
    QStringLiteral("Este módulo só pode ser executado pelo módulo Principal do sistema!");
// Two carriage returns and no line feed between the sentences, as the suite
// writes it.
inline const QString kConfigurationMissingMessage =
    QStringLiteral("A Configuração de Conexão do Sistema de Log não foi efetuada. O Sistema será "
                   "finalizado!\r\rTente novamente!");

// The first argument after the program's name must be the launch token,
// exactly; a missing argument counts as empty text.
bool launchTokenAccepted(const QStringList& argumentsAfterProgram);

// With DataCenter other than exactly "0" a start hands over to a running
// instance; with "0" any number of instances may run.
bool singleInstanceRuleApplies(const QString& dataCenter);

// A first run: qir.ini is missing from the installation folder `dir` (which
// ends in a separator).
bool isFirstRun(const QString& dir);

} // namespace qir::startup
