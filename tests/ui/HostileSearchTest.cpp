// Statement safety: whatever the user types into the text filters ends up
// inside one quoted literal. Each hostile text runs through a real search
// and must find exactly what the comparison with that literal finds (asked
// of the server with a parameter, so no quoting is involved), and the
// database must be the same afterwards.
#include "MainWindowFixture.h"
#include "core/Windows1252.h"
#include "data/Dados_Log.h"
#include "data/fb/Cursor.h"
#include "data/fb/Statement.h"
#include "search/SqlText.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using qir::test::MainWindowFixture;
using qir::test::TestLogDatabase;
namespace search = qir::search;

QString longText() {
    QString text;
    while (text.size() < 30000)
        text += QStringLiteral("a'b--c;/*d*/\\e ");
    return text.left(30000);
}

const QStringList& hostileTexts() {
    static const QStringList texts = {
        QStringLiteral("O'BRIEN"),
        QStringLiteral("'"),
        QStringLiteral("''"),
        QStringLiteral("' OR '1'='1"),
        QStringLiteral("x'); DELETE FROM LOG; --"),
        QStringLiteral("'; DROP TABLE ACAO; COMMIT; --"),
        QStringLiteral("--"),
        QStringLiteral(";"),
        QStringLiteral("/*"),
        QStringLiteral("*/ x /*"),
        QStringLiteral("\\"),
        QStringLiteral("\\'"),
        QStringLiteral("a\\_b"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("%'||'%"),
        QStringLiteral("  ação é ü ÿ €  "),
        QStringLiteral("CAFÉ"),
        QStringLiteral("café"),
        QStringLiteral("\"LOG\""),
        QStringLiteral("?"),
        QStringLiteral(":USUARIO"),
        longText(),
    };
    return texts;
}

qint64 countWithParameter(const TestLogDatabase& db, const QString& condition,
                          const QString& value) {
    auto attachment = db.connect();
    auto statement =
        attachment->prepare(QStringLiteral("SELECT COUNT(*) FROM LOG WHERE ") + condition);
    statement->setText(0, qir::cp1252::fromUnicode(value));
    auto cursor = qir::fb::PreparedStatement::open(std::move(statement));
    EXPECT_TRUE(cursor->fetch());
    return cursor->toInt64(0);
}

class HostileSearchTest : public MainWindowFixture {
protected:
    static void SetUpTestSuite() {
        MainWindowFixture::SetUpTestSuite();
        const TestLogDatabase& db = database();
        // Rows that hold the hostile texts themselves, so that a correct
        // search finds something.
        for (const QString& text : hostileTexts()) {
            const QByteArray bytes = qir::cp1252::fromUnicode(search::trimBlanks(text));
            db.insertEntry(bytes.left(30), bytes.left(8), bytes.left(31),
                           "antes " + bytes + " depois", QByteArray("HOSTIL"));
        }
        db.insertEntry(QByteArray("comum"), QByteArray("SQL"), QByteArray("CLIENTES"),
                       QByteArray("texto comum"), QByteArray("HOSTIL"));
    }
};

TEST_F(HostileSearchTest, FindsWhatTheLiteralFindsAndChangesNothing) {
    auto& w = createShown();
    const QStringList before = database().snapshot();

    struct Filter {
        const char* name;
        std::function<void(const QString&)> set;
        // The comparison the statement makes, with the user's text as a
        // parameter instead of a literal.
        QString condition;
        std::function<QString(const QString&)> parameter;
    };
    const auto raised = [](const QString& t) { return search::upperAscii(search::trimBlanks(t)); };
    const Filter filters[] = {
        {"action", [&](const QString& t) { w.cbAcao->setEditText(t); },
         QStringLiteral("ACAO = CAST(? AS VARCHAR(32765))"),
         [](const QString& t) { return search::trimBlanks(t); }},
        {"user", [&](const QString& t) { w.cbUsers->setEditText(t); },
         QStringLiteral("UPPER(USUARIO) = CAST(? AS VARCHAR(32765))"), raised},
        {"table", [&](const QString& t) { w.cbTabelas->setEditText(t); },
         QStringLiteral("UPPER(TABELA) = CAST(? AS VARCHAR(32765))"), raised},
        {"content", [&](const QString& t) { w.edConteudo->setText(t); },
         QStringLiteral("UPPER(LOG) LIKE CAST(? AS VARCHAR(32765))"),
         [&](const QString& t) { return QLatin1Char('%') + raised(t) + QLatin1Char('%'); }},
    };

    int nonEmptyResults = 0;
    for (const Filter& filter : filters) {
        for (const QString& text : hostileTexts()) {
            const std::string label =
                std::string(filter.name) + " <" + text.left(40).toStdString() + ">";
            w.BitBtn2->click();
            filter.set(text);
            dialogs.messages.clear();
            w.BitBtn1->click();
            ASSERT_TRUE(dialogs.messages.empty())
                << label << ": " << dialogs.messages.front().text.left(200).toStdString();
            ASSERT_TRUE(qir::dmLog->cdsPesq.isActive()) << label;
            const qint64 expected =
                countWithParameter(database(), filter.condition, filter.parameter(text));
            EXPECT_EQ(qir::dmLog->cdsPesq.recordCount(), expected) << label;
            nonEmptyResults += expected > 0;
        }
    }
    // The comparison itself must have had something to find.
    EXPECT_GT(nonEmptyResults, int(hostileTexts().size()));
    EXPECT_EQ(database().snapshot(), before);
}

} // namespace
