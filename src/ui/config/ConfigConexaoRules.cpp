/*
 * Pure text helpers behind the connection dialog: they add a trailing separator to the folder,
 * build the database entry, supply the fixed test-connection parameter lines, read and write
 * name=value lines, and format the elapsed-time status. None touches a widget. The dialog calls
 * withPathSeparator before databaseEntry, so the folder already ends in a separator when
 * SYSTEM.DAT is appended to it.
 */
#include "ui/config/ConfigConexaoRules.h"

#include "data/LogDatabase.h"
#include "data/ServiceAccount.h"

namespace qir::ui::config {
namespace {

bool isSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

// Blanks in the sense of the platform's trimming: spaces and control
// characters.
bool isBlank(QChar c) {
    // Every code unit up to U+0020 counts, so tabs and line breaks at the end are skipped just
    // like spaces.
    return c.unicode() <= 0x20;
}

} // namespace

QString withPathSeparator(const QString& caminho) {
    QChar separator = u'\\';
    // The first separator met from the left sets the style: "C:/db\x" gives '/', and a text with
    // neither gives '\'.
    for (const QChar c : caminho) {
        if (isSeparator(c)) {
            separator = c;
            break;
        }
    }
    qsizetype last = caminho.size() - 1;
    while (last >= 0 && isBlank(caminho.at(last)))
        --last;
    if (last >= 0 && isSeparator(caminho.at(last)))
        return caminho;
    // Otherwise the separator goes after the whole text and any trailing blanks stay: "C:\db "
    // becomes "C:\db \".
    return caminho + separator;
}

QString databaseEntry(const QString& servidor, const QString& caminho) {
    const QString file = caminho + QStringLiteral("SYSTEM.DAT");
    // When namesAServer accepts "srv", the folder "D:\log\" gives "srv:D:\log\SYSTEM.DAT";
    // otherwise only "D:\log\SYSTEM.DAT".
    return namesAServer(servidor) ? servidor + u':' + file : file;
}

// The list is built once, on the first call, so the account values are read at that moment and
// later calls return the same list.
const QStringList& testConnectionLines() {
    // The service account that the test first makes sure of, and the
    // dialect and isolation of the suite's connections.
    static const QStringList lines{
        QStringLiteral("DriverName=Interbase"),
        QStringLiteral("BlobSize=-1"),
        QStringLiteral("Database="),
        QStringLiteral("ErrorResourceFile="),
        QStringLiteral("LocaleCode=0000"),
        QStringLiteral("Password=") + logServiceAccount().password,
        QStringLiteral("RoleName=RoleName"),
        QStringLiteral("ServerCharSet="),
        QStringLiteral("SQLDialect=3"),
        QStringLiteral("Interbase TransIsolation=ReadCommited"),
        QStringLiteral("User_Name=") + logServiceAccount().user,
        QStringLiteral("WaitOnLocks=True"),
    };
    return lines;
}

namespace {

// Finds the first line whose part before its first '=' equals name, ignoring letter case. A line
// without '=' is compared whole, and -1 means no line matched.
qsizetype lineOf(const QStringList& lines, const QString& name) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype eq = lines[i].indexOf(u'=');
        const QString lineName = eq < 0 ? lines[i] : lines[i].left(eq);
        if (lineName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

QString parameterValue(const QStringList& lines, const QString& name) {
    const qsizetype i = lineOf(lines, name);
    if (i < 0)
        return {};
    const qsizetype eq = lines[i].indexOf(u'=');
    // A matching line without '=' gives an empty value, the same as a missing name.
    return eq < 0 ? QString() : lines[i].mid(eq + 1);
}

void setParameterValue(QStringList& lines, const QString& name, const QString& value) {
    // The rewritten line carries the name as spelled here, not the spelling of the line it
    // replaces.
    const QString line = name + u'=' + value;
    const qsizetype i = lineOf(lines, name);
    if (i < 0)
        lines.append(line);
    else
        lines[i] = line;
}

QString connectedText(qint64 elapsedMilliseconds) {
    // Only the seconds within the minute are kept: 75000 ms is 75 s, and 75 % 60 = 15 shows "15";
    // 5400 ms shows "05".
    const qint64 seconds = (elapsedMilliseconds / 1000) % 60;
    return QStringLiteral("Conexão estabelecida em %1 segundos.")
        .arg(seconds, 2, 10, QLatin1Char('0'));
}

} // namespace qir::ui::config
