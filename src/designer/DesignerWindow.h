#pragma once

#include "designer/model/DesignDocument.h"

#include <QMainWindow>

class QAction;

// The designer's window: the page in the middle, the properties at the
// side, menus and a toolbar over the document's edits, saving, and the
// preview of the report as it would print.
namespace qir::designer {

class DesignCanvas;
class PropertiesPanel;

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    // `fileName` empty: the installation's template path; saving writes
    // there.
    DesignerWindow(DesignDocument& document, QWidget* parent = nullptr);

    DesignCanvas& canvas() const { return *canvas_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void updateTitle();
    bool save();
    bool saveAs();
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
};

} // namespace qir::designer
