#pragma once

#include "designer/model/DesignDocument.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

class QFormLayout;
class QLabel;
class QLineEdit;

// The side panel: the properties of the selected objects, else of the
// current band, and of the page. A value is applied when its field is left
// or Enter is pressed; one the engine cannot print is refused with the
// message under its field and the field shows the value in force again.
namespace qir::designer {

class DesignCanvas;

class PropertiesPanel : public QWidget {
    Q_OBJECT
public:
    PropertiesPanel(DesignDocument& document, DesignCanvas& canvas, QWidget* parent = nullptr);

    // The memo text field, where the field picker inserts.
    QLineEdit* textField() const { return textField_; }
    // The latest refusal shown ("" when none).
    QString refusal() const;

private:
    void rebuild();
    void addObjectRows(const std::vector<ObjectRef>& refs);
    void addBandRows(const QString& band);
    void addPageRows();
    // A row whose editor calls `apply`; a refusal is shown under it.
    void addRow(const QString& label, QWidget* editor);
    void attempt(const QString& label, const std::function<void()>& apply);
    void addHeading(const QString& text);

    DesignDocument& document_;
    DesignCanvas& canvas_;
    QFormLayout* form_ = nullptr;
    QPointer<QLabel> refusal_;
    QLineEdit* textField_ = nullptr;
    bool rebuilding_ = false;
    bool ownEdit_ = false; // an edit of this panel is being applied
    QString refusedField_; // the field whose value was refused last
    bool refusalPlaced_ = false;
};

} // namespace qir::designer
