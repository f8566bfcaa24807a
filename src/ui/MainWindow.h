#pragma once

#include "resultset/DataLink.h"
#include "search/FilterTexts.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableView;
class QPlainTextEdit;

namespace qir::exports {
class ExportFilterRegistry;
}
namespace qir::report {
class ResultSetLogReport;
}

// The viewer's working window: the filter fields, the buttons that search,
// clear, print, export and quit, the result area and the status strip.
namespace qir::ui {

class CaptionBar;
class DetailPane;
class FixedBorder;
class FocusChain;
class MaskedEdit;
class PictureButton;
class ResultPanel;
class ResultTools;

class TfrmPrincipal_Log : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs its create step: the launch-token and
    // first-run checks. `arguments` are the command line after the program's
    // name. When a check ends the program, startRefused() is true and the
    // window must not be shown.
    explicit TfrmPrincipal_Log(QStringList arguments, QWidget* parent = nullptr);
    ~TfrmPrincipal_Log() override;

    bool startRefused() const { return startRefused_; }

    // A later start asked this instance to come forward.
    void restoreFromAnotherStart();

    // The filter fields as the search reads them, and the field that stands
    // for a filter.
    search::FilterTexts filterTexts() const;
    QWidget* filterField(search::FilterField field) const;

    // The ordered focus chain (Tab, Enter, Down, Up).
    const FocusChain& focusChain() const { return *focusChain_; }

    // Top caption bar and filter panel.
    CaptionBar* captionBar;
    QFrame* pnOptions;
    QGroupBox* gbData;
    QGroupBox* gbHora;
    QGroupBox* gbUsuario;
    QGroupBox* gbAcao;
    QGroupBox* gbTabela;
    QGroupBox* gbConteudo;
    MaskedEdit* edData1;
    MaskedEdit* edData2;
    MaskedEdit* edHora1;
    MaskedEdit* edHora2;
    QComboBox* cbUsers;
    QComboBox* cbAcao;
    QComboBox* cbTabelas;
    QLineEdit* edConteudo;
    PictureButton* BitBtn1; // &Pesquisar
    PictureButton* BitBtn2; // &Nova Pesquisa
    PictureButton* BitBtn3; // &Imprimir
    PictureButton* BitBtn4; // &Exportar XML
    PictureButton* BtnSair;

    // The link between the data module's cdsPesq and the grid, the detail
    // pane and the report's dataset.
    rs::DataLink dsLog;

    // Result area: list on the left, detail on the right.
    QWidget* pnDetail;
    QSplitter* Splitter1;
    ResultPanel* resultPanel;
    DetailPane* detailPane;
    QTableView* DBGrid1;
    QPlainTextEdit* DBMemo1;
    // The grid's context menu, the timeline and the other result tools.
    ResultTools* resultTools;

    // Status strip.
    QFrame* pnButtons;
    QLabel* pnRecordCount;
    QLabel* Panel8;

    // Handlers, run through the default error report.
    void BitBtn1Click(); // &Pesquisar
    void BitBtn2Click(); // &Nova Pesquisa
    void BitBtn3Click(); // &Imprimir
    void BitBtn4Click(); // &Exportar XML
    void BtnSairClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildCaptionAndFilters();
    void buildResultArea();
    void buildStatusStrip();
    void buildFocusChain();
    void connectHandlers();

    void FormCreate();
    void FormShow();

    QStringList arguments_;
    // Single-line fixed border with the maximise box.
    FixedBorder* fixedBorder_ = nullptr;
    FocusChain* focusChain_ = nullptr;
    bool startRefused_ = false;
    bool shownOnce_ = false;
    bool searching_ = false;
    // The log report `Relatorio` and the export filters its preview offers
    // (made on first use, when the data module's result set exists).
    std::unique_ptr<report::ResultSetLogReport> logReport_;
    std::unique_ptr<exports::ExportFilterRegistry> logReportExports_;

public:
    report::ResultSetLogReport& logReport();
};

// The main window while it exists.
extern TfrmPrincipal_Log* frmPrincipal_Log;

} // namespace qir::ui
