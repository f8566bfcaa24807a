#pragma once

#include <QString>

namespace qir {

class SqlConnection;

// A script component: a script in the suite's script form, the terminator
// it starts with, and the connection it runs on (opened when closed).
class ScriptComponent {
public:
    QString Script;
    QString Terminator = QStringLiteral(";");
    SqlConnection* Database = nullptr;

    // Runs every statement in order, each committed on its own; stops at
    // the first failure with the server's error.
    void ExecuteScript();
};

} // namespace qir
