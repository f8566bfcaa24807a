/*
 * Builds the detail pane's widgets: a caption bar, a strip of five labelled read-only line edits
 * at fixed coordinates, and the log memo filling the rest. The widgets are public members for
 * other code to fill; the constructor only creates and places them.
 */
#include "ui/DetailPane.h"

#include "ui/CaptionBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace qir::ui {

DetailPane::DetailPane(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);

    caption = new CaptionBar(QStringLiteral("Detalhe do LOG"), 13, 20, this);

    fieldStrip = new QWidget(this);
    // 51 pixels holds two rows of 21-pixel fields, at y 2 and at y 25 or 26.
    fieldStrip->setFixedHeight(51);
    // Places a label and its edit at absolute positions in the strip, without a layout, so any
    // position change is made by hand here. Returns the edit.
    const auto field = [this](const char* label, QPoint labelAt, const char* name, QRect geometry) {
        auto* caption = new QLabel(QString::fromUtf8(label), fieldStrip);
        caption->move(labelAt);
        auto* edit = new QLineEdit(fieldStrip);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setGeometry(geometry);
        edit->setReadOnly(true);
        // Shown greyed and never focused: the fields only mirror the entry.
        // A disabled field keeps its white ground; only the text greys.
        edit->setEnabled(false);
        QPalette palette = edit->palette();
        // Only the Disabled group's Base changes, so the ground stays white while the text greys.
        palette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
        edit->setPalette(palette);
        caption->setBuddy(edit); // a screen reader names the field by its label
        return edit;
    };
    DBEdit1 = field("Data:", {6, 5}, "DBEdit1", {38, 2, 83, 21});
    DBEdit2 = field("Hora:", {126, 5}, "DBEdit2", {166, 2, 59, 21});
    DBEdit3 = field("Usuário:", {232, 5}, "DBEdit3", {278, 2, 123, 21});
    DBEdit4 = field("Ação:", {6, 29}, "DBEdit4", {38, 26, 83, 21});
    DBEdit5 = field("Tabela:", {126, 29}, "DBEdit5", {166, 25, 235, 21});

    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setAccessibleName(QStringLiteral("Log"));
    DBMemo1->setFrameShape(QFrame::NoFrame);
    DBMemo1->setReadOnly(true);
    // Read only but selectable by keyboard and mouse, so the log text can be copied.
    DBMemo1->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    DBMemo1->setFocusPolicy(Qt::StrongFocus);
    DBMemo1->setTabChangesFocus(true); // read only: Tab has nothing to insert
    DBMemo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Lines wrap at the widget's width, so horizontal scrolling is never needed.
    DBMemo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(caption);
    layout->addWidget(fieldStrip);
    // Stretch 1 gives the memo all the spare height; the caption and the strip keep their fixed
    // heights.
    layout->addWidget(DBMemo1, 1);
}

} // namespace qir::ui
