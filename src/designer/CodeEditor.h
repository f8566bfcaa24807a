#pragma once

#include <QPlainTextEdit>

// A plain-text editor for a piece of template code: a monospace font, no
// wrapping, the line numbers in a margin at the left. Tab moves on to the
// next control, as everywhere in the designer; Ctrl+Z and Ctrl+Y are left
// to the window, whose undo stack holds every edit of the template.
namespace qir::designer {

class CodeEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CodeEditor(QWidget* parent = nullptr);

    // The code as typed: line breaks as LF, every other character as it
    // stands (a no-break space stays one).
    QString code() const;
    // Shows `code` without it counting as typing (no codeEdited()); the
    // cursor stays where it was (within the new code) or goes to the start.
    void showCode(const QString& code, bool keepCursor);
    // The cursor at the start of line `line` (from 1; past the last line:
    // the last), in view, with the focus.
    void goToLine(int line);

    int lineNumberAreaWidth() const;

signals:
    // The user changed the code.
    void codeEdited();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LineNumberArea;
    void paintLineNumbers(QPaintEvent* event);

    QWidget* lineNumbers_ = nullptr;
    bool showing_ = false;
};

} // namespace qir::designer
