#pragma once

#include <QFrame>

class QLineEdit;
class QPlainTextEdit;

// The right part of the result area: the caption bar "Detalhe do LOG", the
// strip with the current entry's date, time, user, action and table, and
// its whole log text below.
namespace qir::ui {

class CaptionBar;

class DetailPane : public QFrame {
    Q_OBJECT
public:
    explicit DetailPane(QWidget* parent = nullptr);

    CaptionBar* caption;
    QWidget* fieldStrip;
    QLineEdit* DBEdit1;      // DATA
    QLineEdit* DBEdit2;      // HORA
    QLineEdit* DBEdit3;      // USUARIO
    QLineEdit* DBEdit4;      // ACAO
    QLineEdit* DBEdit5;      // TABELA
    QPlainTextEdit* DBMemo1; // LOG
};

} // namespace qir::ui
