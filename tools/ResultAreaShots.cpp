// Takes the pictures of the result area and of the connection configuration
// dialog that the README shows: a search on a private log database on the
// test server, with a long log text in the detail pane, and the dialog after
// a successful test. Run under an X server (scripts/grid-screenshots.sh
// starts Xvfb); writes result-area.png and config-dialog.png into the folder
// given.
#include "core/InstallationDir.h"
#include "data/PesqProvider.h"
#include "data/fb/Attachment.h"
#include "resultset/DataLink.h"
#include "resultset/ResultSet.h"
#include "support/TestLogDatabase.h"
#include "ui/PictureButton.h"
#include "ui/QtDialogs.h"
#include "ui/ResultArea.h"
#include "ui/Skin.h"
#include "ui/config/FrmConfig_Conexao.h"
#include "ui/grid/LogGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

using namespace qir;

// Processes events twenty times with 10 ms waits, about 200 ms, so layout, painting and queued
// work settle before a grab.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// Multi-line text with CRLF breaks that fills the detail pane. The literal is split where a hex
// escape is followed by a letter that is also a hex digit, which would otherwise join the escape.
QByteArray longLogText() {
    return QByteArray(
        "Altera\xe7\xe3o do cadastro do contribuinte 004512-7 (inscri\xe7\xe3o imobili\xe1ria "
        "01.02.034.0567.001).\r\n\r\n"
        "Campos alterados:\r\n"
        "  NOME: 'JOS\xc9 DA SILVA' -> 'JOS\xc9 DA SILVA SANTOS'\r\n"
        "  ENDERECO: 'RUA DAS FLORES, 120' -> 'RUA DAS FLORES, 1200 - APTO 31'\r\n"
        "  BAIRRO: 'CENTRO' -> 'JARDIM AM\xc9RICA'\r\n"
        "  CEP: '13400-000' -> '13405-120'\r\n"
        "  TELEFONE: '(19) 3421-0000' -> '(19) 99876-5432'\r\n\r\n"
        "Motivo informado pelo usu\xe1rio: atualiza\xe7\xe3o cadastral solicitada pelo pr\xf3prio "
        "contribuinte no balc\xe3o de atendimento, com apresenta\xe7\xe3o de comprovante de "
        "resid\xeancia e documento de identidade. O protocolo 2016/000873 foi anexado ao "
        "processo administrativo e encaminhado ao setor de tributa\xe7\xe3o para confer\xeancia "
        "dos lan\xe7"
        "amentos do exerc\xed"
        "cio corrente, que ser\xe3o recalculados na pr\xf3xima "
        "emiss\xe3o de carn\xeas.\r\n\r\n"
        "Registros relacionados: IPTU 2016 parcelas 3 a 10; taxa de coleta de lixo; "
        "contribui\xe7\xe3o de ilumina\xe7\xe3o p\xfa"
        "blica.");
}

// Inserts 40 entries. The user is users[i % 5] and the action actions[i % 6]; every entry with i %
// 6 == 0 has no table, the rest tables[i % 5]. Entry 10 carries the long text. For i = 10 that
// gives ANA, EXECUTOU and CONTRIBUINTES, so it matches the search filter.
void seed(const test::TestLogDatabase& db) {
    const char* users[] = {"ANA", "JOAO", "MARIA", "PEDRO", "SUPERVISOR"};
    const char* actions[] = {"ENTROU", "INCLUIU", "ALTEROU", "EXCLUIU", "EXECUTOU", "SAIU"};
    const char* tables[] = {"CONTRIBUINTES", "IMOVEIS", "LANCAMENTOS", "PARCELAS", "RECEITAS"};
    for (int i = 0; i < 40; ++i) {
        const QByteArray text =
            i == 10 ? longLogText() : QByteArray("Registro ") + QByteArray::number(1000 + i);
        db.insertEntry(QByteArray(users[i % 5]), QByteArray(actions[i % 6]),
                       i % 6 == 0 ? std::optional<QByteArray>() : QByteArray(tables[i % 5]), text,
                       QByteArray("TRIBUTOS"));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ui::applySkin(app);
    ui::QtDialogs boxes;
    // The dialogs object lives on main's stack, so it outlives every message shown below.
    setDialogs(&boxes);
    // The output folder is the first argument, defaulting to the current directory, and is created
    // if missing.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    test::TestLogDatabase db;
    seed(db);
    auto connection = db.connect(QStringLiteral("KVTQIR"), QStringLiteral("trovel"));
    // The first callback returns the attachment by reference, so the provider uses the connection
    // owned here, which must outlive dspPesq.
    PesqProvider dspPesq(PesqProvider::Source{
        [&]() -> fb::Attachment& { return *connection; },
        [] {
            return QStringLiteral(
                "SELECT * FROM LOG WHERE (UPPER(TABELA) = 'CONTRIBUINTES') ORDER BY ID");
        },
        [] { return QStringLiteral("0000"); }});
    rs::ResultSet cdsPesq(QStringLiteral("cdsPesq"));
    cdsPesq.setProvider(&dspPesq);
    rs::DataLink dsLog(&cdsPesq);

    // The area is shown and settled before the data opens, so the grid is laid out when the rows
    // arrive.
    ui::ResultArea area(dsLog);
    area.setWindowTitle(QStringLiteral("Resultado da Pesquisa"));
    area.resize(853, 380);
    area.show();
    settle();
    cdsPesq.open();
    // Only entries with i = 5, 10, 15, 20, 25 and 35 have table CONTRIBUINTES; with IDs in
    // insertion order, open lands on i = 5 and next reaches i = 10.
    cdsPesq.next(); // the entry with the long text
    area.DBGrid1()->setFocus();
    settle();
    const bool areaSaved = area.grab().save(out + QStringLiteral("/result-area.png"));

    // A temporary installation folder takes anything the dialog writes; it is reset to empty
    // afterwards, before the folder is removed.
    QTemporaryDir installation;
    setInstallationDir(installation.path() + u'/');
    ui::TFrmConfig_Conexao dialog;
    dialog.edServidor()->setText(QStringLiteral("localhost"));
    dialog.edCaminho()->setText(db.basePath() + QStringLiteral("VDM_DADOS"));
    dialog.show();
    settle();
    // Triggers the dialog's test button directly, so the picture shows the dialog after the test.
    dialog.BitBtn1Click();
    settle();
    const bool dialogSaved = dialog.grab().save(out + QStringLiteral("/config-dialog.png"));
    setInstallationDir({});

    std::printf("%s\n%s\n", areaSaved ? "result-area.png" : "result-area.png NOT written",
                dialogSaved ? "config-dialog.png" : "config-dialog.png NOT written");
    // Exits 0 only when both pictures were written.
    return areaSaved && dialogSaved ? 0 : 1;
}
