/*
 * Runs the component's script on its connection, opening the connection first and refusing when
 * none is assigned.
 */
#include "data/ScriptComponent.h"

#include "core/Error.h"
#include "data/ScriptRunner.h"
#include "data/SqlConnection.h"

namespace qir {

void ScriptComponent::ExecuteScript() {
    if (!Database)
        throw Error(QStringLiteral("IBScript: Database not assigned"));
    Database->Open();
    runScript(Database->attachment(), Script, Terminator);
}

} // namespace qir
