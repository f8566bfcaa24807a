#pragma once

#include "designer/model/ScriptEdits.h"

#include <QWidget>
#include <array>

class QComboBox;

// The script tab: the handlers of a band or object chosen in "Objeto" (the
// page's selection, and choosing one selects it on the page), and the
// report's script, start and end. Each piece in an editor of its own,
// named by its event for screen readers; what is typed goes to the
// document as it is typed, one command per piece typed into.
namespace qir::designer {

class CodeEditor;
class DesignCanvas;

class ScriptPanel : public QWidget {
    Q_OBJECT
public:
    ScriptPanel(DesignDocument& document, DesignCanvas& canvas, QWidget* parent = nullptr);

    CodeEditor& editor(ScriptEvent event) const;
    QComboBox& ownerBox() const { return *owners_; }
    // The band or object whose handlers the panel shows; band empty: none.
    ObjectRef owner() const;
    // Chooses the owner of `place`, and puts the cursor on `line` of its
    // editor (from 1), with the focus.
    void showCode(const ScriptPlace& place, int line);

private:
    void sync();
    void fillOwners();
    void chooseOwner(int index);
    void typed(ScriptEvent event);

    DesignDocument& document_;
    DesignCanvas& canvas_;
    QComboBox* owners_ = nullptr;
    std::array<CodeEditor*, 5> editors_{}; // by ScriptEvent
    bool syncing_ = false;
};

} // namespace qir::designer
