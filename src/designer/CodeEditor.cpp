/*
 * A plain-text code editor with a line-number strip in its left viewport margin. LineNumberArea is
 * a child widget whose width and painting come from the editor. The editor's scroll, cursor and
 * block-count signals keep the strip's width and contents up to date. Text set through showCode is
 * flagged so that only the user's own edits emit codeEdited. Undo and redo are switched off in the
 * editor, and their shortcuts are passed up to the window.
 */
#include "designer/CodeEditor.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QTextBlock>

namespace qir::designer {

// The strip has no logic of its own: its size hint and painting come from the editor, which
// reaches it as a friend.
class LineNumberArea : public QWidget {
public:
    explicit LineNumberArea(CodeEditor& editor) : QWidget(&editor), editor_(editor) {}
    QSize sizeHint() const override { return {editor_.lineNumberAreaWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { editor_.paintLineNumbers(event); }

private:
    CodeEditor& editor_;
};

CodeEditor::CodeEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(true);
    // One history of edits, the document's: the editor keeps none of its own.
    setUndoRedoEnabled(false);
    lineNumbers_ = new LineNumberArea(*this);
    // The margin is recomputed when the block count changes, because going from 99 to 100 lines
    // needs a third digit.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(lineNumberAreaWidth(), 0, 0, 0); });
    // dy is non-zero while scrolling, so the strip moves with the text; otherwise only the changed
    // rows are repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0)
            lineNumbers_->scroll(0, dy);
        else
            lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
    });
    // The whole strip is repainted so the bold mark moves to the cursor's new line.
    connect(this, &QPlainTextEdit::cursorPositionChanged, lineNumbers_,
            [this] { lineNumbers_->update(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // showing_ is true only during showCode's setPlainText, so text changed by the program
        // does not count as an edit.
        if (!showing_)
            emit codeEdited();
    });
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

QString CodeEditor::code() const {
    // toPlainText() would turn no-break spaces into spaces.
    QString text = document()->toRawText();
    // Raw text separates blocks with U+2029, which becomes LF here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void CodeEditor::showCode(const QString& code, bool keepCursor) {
    // The position is read before the text is replaced, because setPlainText moves the cursor.
    const int position = keepCursor ? textCursor().position() : 0;
    showing_ = true;
    setPlainText(code);
    showing_ = false;
    QTextCursor cursor = textCursor();
    // characterCount() includes the final block separator, so one less is the last valid position.
    // For example, position 50 in new 10-character code gives 11 - 1 = 10, the end.
    cursor.setPosition(std::min(position, static_cast<int>(document()->characterCount()) - 1));
    setTextCursor(cursor);
}

void CodeEditor::goToLine(int line) {
    const QTextBlock block =
        document()->findBlockByNumber(std::clamp(line, 1, document()->blockCount()) - 1);
    QTextCursor cursor(block);
    setTextCursor(cursor);
    centerCursor();
    setFocus(Qt::OtherFocusReason);
}

int CodeEditor::lineNumberAreaWidth() const {
    const int digits = static_cast<int>(QString::number(std::max(1, blockCount())).size());
    // The strip is at least two digits wide plus 8 pixels: for 1234 lines it is 8 + 4 × the width
    // of '9'.
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

bool CodeEditor::event(QEvent* event) {
    // Undo and redo go past the editor to the window's actions.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination combination = key->keyCombination();
        if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Z) ||
            combination == QKeyCombination(Qt::ControlModifier, Qt::Key_Y) ||
            combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z)) {
            // Ignoring the override and returning true leaves the key unclaimed, so the window's
            // shortcut gets it.
            event->ignore();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

void CodeEditor::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The strip covers the left viewport margin, inside the frame given by contentsRect.
    lineNumbers_->setGeometry(area.left(), area.top(), lineNumberAreaWidth(), area.height());
}

void CodeEditor::paintLineNumbers(QPaintEvent* event) {
    QPainter painter(lineNumbers_);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int current = textCursor().blockNumber();
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates, and the content offset moves it to viewport
    // coordinates, which the strip shares.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // Painting stops at the first block below the dirty rectangle, and blocks above it are
    // skipped.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top()) {
            QFont font = painter.font();
            font.setBold(block.blockNumber() == current);
            painter.setFont(font);
            // The number is right-aligned with a 4-pixel gap before the text, and blockNumber is
            // 0-based, hence + 1.
            painter.drawText(0, top, lineNumbers_->width() - 4, height, Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        top += height;
        block = block.next();
    }
}

} // namespace qir::designer
