#pragma once

#include "report/engine/TbndReport.h"

#include <QStringList>

// What the field picker offers: the report datasets' fields as a memo
// writes them ("[DBLog."USUARIO"]") and the system variables.
namespace qir::designer {

// The names a dataset's fields are known by (hidden ones left out); empty
// when it has no aliases, every field then being known by its own name.
QStringList datasetFields(const report::TbndDBDataset& dataset);
// "[DBLog."DATA"]", ... for every dataset the report uses.
QStringList fieldChoices(const report::TbndReport& report);
// "[PAGE#]", "[TOTALPAGES#]", "[DATE]", ...
QStringList systemVariables();

} // namespace qir::designer
