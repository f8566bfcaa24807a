/*
 * Builds the designer's main window around one DesignDocument: a page tab holding the canvas in a
 * scroll area, a script tab, and a properties dock fixed at the right, with the script and
 * properties panels both working from the canvas's selection. Menu and toolbar actions call free
 * edit functions (addObject, align, pasteObjects and the like) on the document, using the canvas's
 * current selection or band, and inserts and pastes then make what they created the selection. Any
 * EditRefused from those edits goes through refused(), to the status bar and a modal box. Saving
 * checks the code first and, on a script refusal, brings the script tab forward at the refused
 * line; closing and opening ask first through maySetAside.
 */
#include "designer/DesignerWindow.h"

#include "core/Dialogs.h"
#include "designer/DesignCanvas.h"
#include "designer/LogPreview.h"
#include "designer/PropertiesPanel.h"
#include "designer/ScriptPanel.h"
#include "designer/model/BandEdits.h"
#include "designer/model/EditRefused.h"
#include "designer/model/ObjectEdits.h"
#include "designer/model/ScriptEdits.h"
#include "report/engine/LogReport.h"
#include "report/preview/ShowReport.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

namespace qir::designer {
namespace {

// Private MIME type for copied objects; paste ignores any clipboard content without it, so text or
// data from other programs is never pasted here.
const char kClipboardType[] = "application/x-qirlog-report-objects";
const QString kTitle = QStringLiteral("Modelo do relatório de log");
// Key hints for the status bar while the page tab is in front; createActions also shows them at
// start.
const QString kPageKeys =
    QStringLiteral("Setas: mover pela grade; Shift+setas: um pixel; Ctrl+setas: tamanho; "
                   "Tab: próximo objeto; Alt+S: script");
const QString kScriptKeys =
    QStringLiteral("Tab: próximo campo; Alt+P: página; ao salvar, todo o código é conferido");

} // namespace

DesignerWindow::DesignerWindow(DesignDocument& document, QWidget* parent)
    : QMainWindow(parent), document_(document) {
    setObjectName(QStringLiteral("DesignerWindow"));
    canvas_ = new DesignCanvas(document_, this);
    // Not resizable: the canvas keeps its own size and the scroll area adds scroll bars instead of
    // squeezing it.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(false);
    // Neither the scroll area nor the tab bar takes focus, so keyboard focus stays on the canvas,
    // which handles Tab itself through focusNextPrevChild.
    scroll->setFocusPolicy(Qt::NoFocus);
    scripts_ = new ScriptPanel(document_, *canvas_, this);
    // Alt+P and Alt+S, or Ctrl+Tab, bring either to the front.
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("designerTabs"));
    tabs_->setFocusPolicy(Qt::NoFocus);
    tabs_->addTab(scroll, QStringLiteral("&Página"));
    tabs_->addTab(scripts_, QStringLiteral("&Script"));
    // On every tab change, focus moves to the shown tab's first control (the script's owner box or
    // the canvas) and the status bar swaps to that tab's key hints, so the keys work without a
    // click.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        const bool script = tabs_->currentWidget() == scripts_;
        if (script)
            scripts_->ownerBox().setFocus(Qt::TabFocusReason);
        else
            canvas_->setFocus(Qt::TabFocusReason);
        statusBar()->showMessage(script ? kScriptKeys : kPageKeys);
    });
    setCentralWidget(tabs_);

    properties_ = new PropertiesPanel(document_, *canvas_, this);
    auto* dock = new QDockWidget(QStringLiteral("Propriedades"), this);
    dock->setObjectName(QStringLiteral("propertiesDock"));
    auto* propertiesScroll = new QScrollArea(dock);
    propertiesScroll->setWidget(properties_);
    // Resizable so the panel takes the dock's width; with the horizontal bar off, the panel only
    // scrolls vertically.
    propertiesScroll->setWidgetResizable(true);
    propertiesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    dock->setWidget(propertiesScroll);
    // No dock features: the properties panel cannot be closed, floated or moved off the right
    // side.
    dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
    addDockWidget(Qt::RightDockWidgetArea, dock);
    resizeDocks({dock}, {420}, Qt::Horizontal);

    createActions();
    // The title's asterisk follows both the undo stack reaching or leaving its clean state and the
    // document's own changed signal.
    connect(&document_.undoStack(), &QUndoStack::cleanChanged, this, [this] { updateTitle(); });
    connect(&document_, &DesignDocument::changed, this, [this] { updateTitle(); });
    updateTitle();
    resize(1200, 780);
    // Keyboard focus starts on the canvas so the arrow, Tab and Alt keys listed in the hints work
    // at once.
    canvas_->setFocus();
}

void DesignerWindow::createActions() {
    // Adds one menu action, with an optional shortcut, connected to any callable; the slot may
    // take triggered's checked flag, as the grid toggle does. The action is returned so the
    // toolbar can reuse it.
    const auto action = [this](QMenu* menu, const QString& text, QKeySequence keys, auto slot) {
        QAction* a = menu->addAction(text);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Arquivo"));
    action(file, QStringLiteral("&Abrir..."), QKeySequence::Open, [this] { open(); });
    action(file, QStringLiteral("&Salvar"), QKeySequence::Save, [this] { save(); });
    action(file, QStringLiteral("Salvar &como..."), QKeySequence(QStringLiteral("Ctrl+Shift+S")),
           [this] { saveAs(); });
    file->addSeparator();
    action(file, QStringLiteral("&Visualizar"), QKeySequence(Qt::Key_F9), [this] { preview(); });
    file->addSeparator();
    action(file, QStringLiteral("Sai&r"), QKeySequence(), [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Editar"));
    // The undo stack's own actions enable and disable themselves and name the next step as the
    // stack changes; the same two actions go on the toolbar below.
    QAction* undo = document_.undoStack().createUndoAction(this, QStringLiteral("&Desfazer"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    edit->addAction(undo);
    QAction* redo = document_.undoStack().createRedoAction(this, QStringLiteral("&Refazer"));
    redo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    edit->addAction(redo);
    edit->addSeparator();
    action(edit, QStringLiteral("Recor&tar"), QKeySequence::Cut, [this] { cut(); });
    action(edit, QStringLiteral("&Copiar"), QKeySequence::Copy, [this] { copy(); });
    action(edit, QStringLiteral("C&olar"), QKeySequence::Paste, [this] { paste(); });
    // Delete, ordering, alignment and equal-size act on the canvas selection as it stands when the
    // action fires.
    action(edit, QStringLiteral("&Excluir"), QKeySequence::Delete,
           [this] { deleteObjects(document_, canvas_->selection()); });
    edit->addSeparator();
    action(edit, QStringLiteral("Trazer para a &frente"), QKeySequence(),
           [this] { bringToFront(document_, canvas_->selection()); });
    action(edit, QStringLiteral("Enviar para &trás"), QKeySequence(),
           [this] { sendToBack(document_, canvas_->selection()); });
    QMenu* alignMenu = edit->addMenu(QStringLiteral("A&linhar"));
    const std::pair<const char*, Alignment> aligns[] = {
        {"À esquerda", Alignment::Left},
        {"À direita", Alignment::Right},
        {"Ao topo", Alignment::Top},
        {"À base", Alignment::Bottom},
        {"Centro horizontal", Alignment::HorizontalCentre},
        {"Centro vertical", Alignment::VerticalCentre}};
    // The init-capture how = how copies the enum into the lambda, because a structured binding
    // cannot be captured by name before C++20.
    for (const auto& [text, how] : aligns)
        action(alignMenu, QString::fromUtf8(text), QKeySequence(),
               [this, how = how] { align(document_, canvas_->selection(), how); });
    QMenu* sizeMenu = edit->addMenu(QStringLiteral("&Mesmo tamanho"));
    const std::pair<const char*, SameSize> sizes[] = {
        {"Largura", SameSize::Width}, {"Altura", SameSize::Height}, {"Ambos", SameSize::Both}};
    for (const auto& [text, how] : sizes)
        action(sizeMenu, QString::fromUtf8(text), QKeySequence(),
               [this, how = how] { equalSize(document_, canvas_->selection(), how); });

    QMenu* insertMenu = menuBar()->addMenu(QStringLiteral("&Inserir"));
    // insert(0) makes a memo and insert(1) a line; the returned actions also go on the toolbar.
    QAction* memo = action(insertMenu, QStringLiteral("&Memo"),
                           QKeySequence(QStringLiteral("Ctrl+Shift+M")), [this] { insert(0); });
    QAction* line = action(insertMenu, QStringLiteral("&Linha"),
                           QKeySequence(QStringLiteral("Ctrl+Shift+L")), [this] { insert(1); });
    QAction* picture =
        action(insertMenu, QStringLiteral("&Figura..."),
               QKeySequence(QStringLiteral("Ctrl+Shift+F")), [this] { insertPicture(); });
    insertMenu->addSeparator();
    QMenu* bandMenu = insertMenu->addMenu(QStringLiteral("&Banda"));
    const report::BandKind kinds[] = {report::BandKind::PageHeader, report::BandKind::GroupHeader,
                                      report::BandKind::Header,     report::BandKind::MasterData,
                                      report::BandKind::Footer,     report::BandKind::GroupFooter,
                                      report::BandKind::PageFooter};
    // A new band of the chosen kind becomes the current band, so inserts and pastes go into it
    // next; a refused addition goes to refused().
    for (const report::BandKind k : kinds) {
        action(bandMenu, bandKindName(k), QKeySequence(), [this, k] {
            try {
                canvas_->setCurrentBand(addBand(document_, k));
            } catch (const EditRefused& e) {
                refused(e.message());
            }
        });
    }
    // Does nothing unless a band is current, that is, a band is selected or an object in one is.
    action(insertMenu, QStringLiteral("E&xcluir banda"), QKeySequence(), [this] {
        if (!canvas_->currentBand().isEmpty())
            removeBand(document_, canvas_->currentBand());
    });

    QMenu* view = menuBar()->addMenu(QStringLiteral("E&xibir"));
    // Zoom steps by a factor of 1.25 each way: from 1.0, zooming in gives 1.25 then 1.5625, and
    // zooming out walks back through 1.25 to 1.0.
    action(view, QStringLiteral("&Aumentar zoom"), QKeySequence::ZoomIn,
           [this] { canvas_->setZoom(canvas_->zoom() * 1.25); });
    action(view, QStringLiteral("&Diminuir zoom"), QKeySequence::ZoomOut,
           [this] { canvas_->setZoom(canvas_->zoom() / 1.25); });
    // Checked at start to match the canvas, whose snapping starts on; toggling passes the new
    // state straight to the canvas.
    QAction* grid = action(view, QStringLiteral("Alinhar à &grade"), QKeySequence(),
                           [this](bool on) { canvas_->setSnapToGrid(on); });
    grid->setCheckable(true);
    grid->setChecked(true);

    QToolBar* tools = addToolBar(QStringLiteral("Ferramentas"));
    tools->setObjectName(QStringLiteral("designerTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(undo);
    tools->addAction(redo);
    tools->addSeparator();
    tools->addAction(memo);
    tools->addAction(line);
    tools->addAction(picture);
    statusBar()->showMessage(kPageKeys);
}

// The title is the fixed name, the template's path with native separators, and an asterisk while
// the document is modified.
void DesignerWindow::updateTitle() {
    const QString name = QDir::toNativeSeparators(document_.fileName());
    setWindowTitle(kTitle + QStringLiteral(" - ") + name + (document_.modified() ? "*" : ""));
}

// Every refused edit or failed file step is shown in a modal box and also left in the status bar
// after the box closes.
void DesignerWindow::refused(const QString& message) {
    statusBar()->showMessage(message);
    dialogs().showMessage(this, kTitle, message, MessageIcon::Error);
}

// what == 1 inserts a line with zero height, any other value a memo; both go to the current band,
// passed as it is even when empty, at the same offset paste uses. The new object becomes the sole
// selection, with focus back on the canvas so the arrow keys move it at once.
void DesignerWindow::insert(int what) {
    const QString band = canvas_->currentBand();
    try {
        const QRectF rect = what == 1 ? QRectF(3.77953, 3.77953, 188.97638, 0)
                                      : QRectF(3.77953, 3.77953, 113.38583, 15.11812);
        const ObjectRef ref =
            addObject(document_, band, what == 1 ? NewObject::Line : NewObject::Memo, rect);
        canvas_->setSelection({ref});
        canvas_->setFocus();
    } catch (const EditRefused& e) {
        refused(e.message());
    }
}

// Unlike inserts, a picture needs a band chosen first, checked here before the file dialog opens.
void DesignerWindow::insertPicture() {
    const QString band = canvas_->currentBand();
    if (band.isEmpty()) {
        refused(QStringLiteral("Escolha a banda da figura"));
        return;
    }
    // Qt's own dialog rather than the platform's; a cancelled dialog returns an empty path and
    // nothing happens.
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Inserir figura"), QString(),
        QStringLiteral("Figuras (*.png *.jpg *.jpeg)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refused(QStringLiteral("Não foi possível abrir %1: %2")
                    .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    try {
        // pictureSize reads the image's pixel size from the bytes; the bytes themselves are stored
        // with the new object.
        const QSize size = report::pictureSize(bytes);
        // At its own size, within the band's height.
        const report::TbndBand* b = document_.band(band);
        double w = size.width(), h = size.height();
        // Only a picture taller than the band shrinks, keeping its proportion: 400×200 in a band
        // 100 high becomes 200×100, while shorter pictures keep their size. The h > 0 test keeps
        // the division defined.
        if (b && h > b->height && h > 0) {
            w = w * b->height / h;
            h = b->height;
        }
        const ObjectRef ref =
            addObject(document_, band, NewObject::Picture,
                      QRectF(3.77953, 0, std::max(w, 1.0), std::max(h, 1.0)), bytes);
        canvas_->setSelection({ref});
        canvas_->setFocus();
    } catch (const EditRefused& e) {
        refused(e.message());
    }
}

// With nothing selected the clipboard is left untouched. The clipboard takes ownership of the
// QMimeData.
void DesignerWindow::copy() {
    if (canvas_->selection().empty())
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kClipboardType),
                  copyObjects(document_, canvas_->selection()));
    QApplication::clipboard()->setMimeData(data);
}

void DesignerWindow::cut() {
    // Copy runs first, while the selection still names the objects that are then deleted.
    copy();
    deleteObjects(document_, canvas_->selection());
}

// Pasted objects go into the current band at a fixed offset and become the selection; a clipboard
// without this program's type is ignored without a message.
void DesignerWindow::paste() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasFormat(QString::fromLatin1(kClipboardType)))
        return;
    try {
        canvas_->setSelection(pasteObjects(document_, canvas_->currentBand(),
                                           data->data(QString::fromLatin1(kClipboardType)),
                                           QPointF(3.77953, 3.77953)));
    } catch (const EditRefused& e) {
        refused(e.message());
    }
}

// checkScripts checks the template's code without saving; a refusal opens the script tab at the
// fault and reports false.
bool DesignerWindow::codeCompiles() {
    try {
        checkScripts(document_);
        return true;
    } catch (const ScriptRefused& e) {
        showRefusedCode(e);
        return false;
    }
}

void DesignerWindow::showRefusedCode(const ScriptRefused& refusal) {
    // The script tab comes to the front before showCode moves to the refusal's place and line.
    tabs_->setCurrentWidget(scripts_);
    scripts_->showCode(refusal.place(), refusal.line());
    statusBar()->showMessage(refusal.message());
    // The engine's own title for a script's fault.
    dialogs().showMessage(this, QStringLiteral("Error"), refusal.message(), MessageIcon::Error);
}

// A document without a file name goes through saveAs and its name dialog; otherwise it writes to
// its own file, relying on saveFile's own code check.
bool DesignerWindow::save() {
    if (document_.fileName().isEmpty())
        return saveAs();
    if (!saveTo(document_.fileName()))
        return false;
    statusBar()->showMessage(
        QStringLiteral("Salvo em %1").arg(QDir::toNativeSeparators(document_.fileName())));
    return true;
}

bool DesignerWindow::saveAs() {
    // Code that does not compile is refused before the user picks a name.
    if (!codeCompiles())
        return false;
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("Salvar modelo"), document_.fileName(),
        QStringLiteral("Modelos (*.xml)"), nullptr, QFileDialog::DontUseNativeDialog);
    // Cancelling the name dialog counts as not saved, so a close or open that asked to save stays
    // where it is.
    return !path.isEmpty() && saveTo(path);
}

// Both save paths end here. A script refusal leads to the script tab; any other Error becomes a
// plain refusal message. The title is refreshed only after a successful write.
bool DesignerWindow::saveTo(const QString& path) {
    try {
        document_.saveFile(path); // checks the code first, and writes nothing if it fails
        updateTitle();
        return true;
    } catch (const ScriptRefused& e) {
        showRefusedCode(e);
        return false;
    } catch (const Error& e) {
        refused(e.message());
        return false;
    }
}

void DesignerWindow::open() {
    // Unsaved changes are settled first; a cancel, or a save that fails, keeps the current
    // document. Only ReportError from loading is caught and shown.
    if (!maySetAside())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Abrir modelo"), document_.fileName(),
        QStringLiteral("Modelos (*.xml)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    try {
        document_.loadFile(path);
    } catch (const report::ReportError& e) {
        refused(e.message());
    }
}

// Save runs the normal save, so that answer lets the caller go on only when the save succeeded;
// Discard goes on without saving; Cancel or closing the box stops.
bool DesignerWindow::maySetAside() {
    if (!document_.modified())
        return true;
    const auto answer = QMessageBox::question(
        this, kTitle, QStringLiteral("O modelo foi alterado. Salvar as alterações?"),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

// Ignoring the event keeps the window open when the user cancels or a save fails.
void DesignerWindow::closeEvent(QCloseEvent* event) {
    if (maySetAside())
        event->accept();
    else
        event->ignore();
}

// The report as it would print, in the real preview: over the
// installation's log with the filters asked for, or over made-up entries
// when there is no log to read. The run works on a copy of the template.
void DesignerWindow::preview() {
    // Cancelling the filter dialog shows nothing; otherwise the line previewReport returns, saying
    // what the report ran over, goes to the status bar.
    LogFilterDialog ask(this);
    if (ask.exec() != QDialog::Accepted)
        return;
    statusBar()->showMessage(previewReport(document_, ask.filters(), this));
}

} // namespace qir::designer
