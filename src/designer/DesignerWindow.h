#pragma once

#include "designer/model/DesignDocument.h"

#include <QMainWindow>

class QAction;
class QTabWidget;

// The designer's window: the page and the template's code in two tabs, the
// properties at the side, menus and a toolbar over the document's edits,
// saving, and the preview of the report as it would print.
namespace qir::designer {

class DesignCanvas;
class PropertiesPanel;
class ScriptPanel;
class ScriptRefused;

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    // `fileName` empty: the installation's template path; saving writes
    // there.
    DesignerWindow(DesignDocument& document, QWidget* parent = nullptr);

    DesignCanvas& canvas() const { return *canvas_; }
    ScriptPanel& scripts() const { return *scripts_; }
    // The tab in front: the page or the script.
    QTabWidget& tabs() const { return *tabs_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void updateTitle();
    bool save();
    bool saveAs();
    // Whether every piece of code compiles; if one does not, the box "Error"
    // names it and its line, and the script tab shows it there.
    bool codeCompiles();
    bool saveTo(const QString& path);
    void showRefusedCode(const ScriptRefused& refusal);
    void open();
    // True when there is nothing unsaved or the user chose to go on.
    bool maySetAside();
    void insert(int what);
    void insertPicture();
    void cut();
    void copy();
    void paste();
    void preview();
    void refused(const QString& message);

    DesignDocument& document_;
    DesignCanvas* canvas_ = nullptr;
    PropertiesPanel* properties_ = nullptr;
    ScriptPanel* scripts_ = nullptr;
    QTabWidget* tabs_ = nullptr;
};

} // namespace qir::designer
