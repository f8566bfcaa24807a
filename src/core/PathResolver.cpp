/*
 * Maps a path code to a folder or connection text built from qir.ini's section QIR. Each call
 * re-reads the settings and derives a Context: server prefixes, separators, and roots cut at the
 * QIR7 marker. It picks the server table when Servidor is set, the local table otherwise, and
 * takes the first row matching the upper-cased code. A matched row may first check year digits or
 * create one folder level; an unmatched code takes the table's fallback. DLLFB, CDLLFB and PORTA
 * replace any result at the end.
 */
#include "core/PathResolver.h"

#include "core/Error.h"
#include "core/InstallationDir.h"
#include "core/InstallationSettings.h"
#include "core/IntegerText.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>

namespace qir {
namespace {

// Compared against each four-character window of a value after upper-casing, so qir7 and Qir7
// match too.
const QString kMarker = QStringLiteral("QIR7");

// Everything a table row may use: the settings and the values derived from
// them before the code is looked at.
struct Context {
    // The settings as read, moved in last by makeContext.
    InstallationSettings s;
    // Servidor, or localhost when empty, then '/' and PORTACON, e.g. 'srv/3050'; defServerPrefix
    // does the same with ServidorTabDef.
    QString serverPrefix;
    QString defServerPrefix;
    // '/' only when SO_Servidor equals LINUX exactly (case matters), a backslash otherwise; defSep
    // follows SO_ServidorTabDef.
    QString sep;
    QString defSep;
    // Roots cut at the marker, with no trailing separator, from Caminho_Base_Dados, Caminho_TabDef
    // and Diretorio_Servidor respectively.
    QString baseRoot;
    QString defRoot;
    QString serverDirRoot;
};

// The installation root: the value up to and including the marker "QIR7"
// (found regardless of case, written in upper case), or the whole value.
QString cutAtMarker(const QString& value) {
    // Example: 'D:\Sis\qir7\Dados\' gives 'D:\Sis\QIR7'; a value without the marker comes back
    // whole; an empty value gives empty text.
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.mid(i, kMarker.size()).toUpper() == kMarker)
            return out + kMarker;
        out += value[i];
    }
    return out;
}

Context makeContext(InstallationSettings s) {
    Context c;
    // Example: an empty Servidor with the default port gives 'localhost/3050'.
    const auto prefix = [&](const QString& server) {
        return (server.isEmpty() ? QStringLiteral("localhost") : server) + QLatin1Char('/') +
               s.portaCon;
    };
    const auto separator = [](const QString& os) {
        return os == QLatin1String("LINUX") ? QStringLiteral("/") : QStringLiteral("\\");
    };
    c.serverPrefix = prefix(s.servidor);
    c.defServerPrefix = prefix(s.servidorTabDef);
    c.sep = separator(s.soServidor);
    c.defSep = separator(s.soServidorTabDef);
    c.baseRoot = cutAtMarker(s.caminhoBaseDados);
    c.defRoot = cutAtMarker(s.caminhoTabDef);
    c.serverDirRoot = cutAtMarker(s.diretorioServidor);
    // Moved only after every prefix call, because the prefix lambda reads s.portaCon through its
    // reference capture.
    c.s = std::move(s);
    return c;
}

// Only a to z are raised; every other character stays as given.
QString toUpperAscii(const QString& text) {
    QString out = text;
    for (QChar& ch : out) {
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 'a' + 'A');
    }
    return out;
}

using Text = std::function<QString(const Context&)>;

struct Row {
    const char* code;
    bool prefix; // matches every code starting with `code` (the DA/BA rows)
    Text result;
    Text ensure; // folder to ensure, or empty
};

// Example: prefix row BA matches 'BA', 'BA23' and 'BAX'; exact row B matches only 'B'. Codes
// arrive already upper-cased.
bool matches(const Row& row, const QString& code) {
    const QLatin1String name(row.code);
    return row.prefix ? code.startsWith(name) : code == name;
}

// The prefix rows are the DA and BA rows, whose suffix checkYear parses.
bool isYearRow(const Row& row) {
    return row.prefix;
}

// Server-named table (Servidor not empty).
const std::vector<Row>& serverTable() {
    // The first matching row wins. Settings values are joined as stored with no separator added,
    // so Diretorio_Servidor 'X:\QIR7\' gives D = 'X:\QIR7\VDM_DADOS\'.
    static const std::vector<Row> rows = {
        {"D", false, [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\"; }, {}},
        {"B",
         false,
         [](const Context& c) {
             // Example: Servidor srv, PORTACON 3050, Caminho_Base_Dados 'C:\QIR7\' and SO_Servidor
             // WINDOWS give 'srv/3050:C:\QIR7\VDM_DADOS\'.
             return c.serverPrefix + ":" + c.s.caminhoBaseDados + "VDM_DADOS" + c.sep;
         },
         {}},
        {"SRV", false, [](const Context& c) { return c.serverPrefix; }, {}},
        {"DA", true, [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\"; }, {}},
        {"BA",
         true,
         [](const Context& c) {
             return c.serverPrefix + ":" + c.s.caminhoBaseDados + "VDM_DADOS" + c.sep;
         },
         {}},
        {"TD", false, [](const Context& c) { return c.serverDirRoot + "\\TABDEF\\"; }, {}},
        {"TB",
         false,
         [](const Context& c) {
             // Built only from the TabDef settings; defRoot has no trailing separator, so defSep
             // goes both before and after TABDEF.
             return c.defServerPrefix + ":" + c.defRoot + c.defSep + "TABDEF" + c.defSep;
         },
         {}},
        {"BK",
         false,
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS" + c.sep; },
         {}},
        {"BKAD", false, [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\BCK\\"; },
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\BCK\\"; }},
        {"BKAB", false,
         [](const Context& c) {
             // Ano sits between ARQ and the separator, e.g. Ano 2023 gives '...ARQ2023\BCK\'. The
             // folder ensured for this row is the Diretorio_Servidor one, not this text.
             return c.s.caminhoBaseDados + "ARQ" + c.s.ano + c.sep + "BCK" + c.sep;
         },
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\BCK\\"; }},
        {"AP", false, [](const Context& c) { return c.s.diretorioServidor; }, {}},
        {"TPD", false, [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\TEMP\\"; },
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\TEMP\\"; }},
        {"TPB", false,
         [](const Context& c) {
             // As with BKAB, the folder created lies under Diretorio_Servidor, while the text
             // names the Caminho_Base_Dados folder.
             return c.s.caminhoBaseDados + "VDM_DADOS" + c.sep + "TEMP" + c.sep;
         },
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\TEMP\\"; }},
        {"DE", false,
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\EXPORTA\\"; },
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\EXPORTA\\"; }},
        {"DI", false,
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\IMPORTA\\"; },
         [](const Context& c) { return c.s.diretorioServidor + "VDM_DADOS\\IMPORTA\\"; }},
        {"RTM", false, [](const Context& c) { return c.s.diretorioServidor + "RTM\\"; },
         [](const Context& c) { return c.s.diretorioServidor + "RTM\\"; }},
        {"RTMSSE", false, [](const Context& c) { return c.s.diretorioSse + "RTM\\"; },
         [](const Context& c) { return c.s.diretorioSse + "RTM\\"; }},
        {"RPT", false,
         [](const Context& c) { return c.s.diretorioServidor + "Relatorios" + c.sep; },
         [](const Context& c) { return c.s.diretorioServidor + "Relatorios\\"; }},
        {"EXE", false, [](const Context& c) { return c.serverDirRoot + "\\"; }, {}},
    };
    return rows;
}

// No-server table (Servidor empty).
const std::vector<Row>& localTable() {
    // Used when Servidor is empty, so serverPrefix is always 'localhost/' plus PORTACON; most rows
    // join Caminho_Base_Dados with fixed backslashes.
    static const std::vector<Row> rows = {
        {"B",
         false,
         [](const Context& c) {
             return c.serverPrefix + ":" + c.s.caminhoBaseDados + "VDM_DADOS\\";
         },
         {}},
        {"SRV", false, [](const Context& c) { return c.serverPrefix; }, {}},
        {"D", false, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\"; }, {}},
        {"BK", false, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\"; }, {}},
        {"TD", false, [](const Context& c) { return c.defRoot + "\\TABDEF\\"; }, {}},
        {"TB",
         false,
         [](const Context& c) { return c.defServerPrefix + ":" + c.defRoot + "\\TABDEF\\"; },
         {}},
        {"BA", true, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\"; }, {}},
        {"DA", true, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\"; }, {}},
        {"AP", false, [](const Context& c) { return c.s.caminhoBaseDados; }, {}},
        {"BKAD", false, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\BCK\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\BCK\\"; }},
        {"BKAB", false, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\BCK\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\BCK\\"; }},
        {"TPB", false, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\TEMP\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\TEMP\\"; }},
        {"TPD", false, [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\TEMP\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\TEMP\\"; }},
        {"DE", false,
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\EXPORTA\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\EXPORTA\\"; }},
        {"DI", false,
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\IMPORTA\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS\\IMPORTA\\"; }},
        {"RTM", false, [](const Context& c) { return c.s.caminhoBaseDados + "RTM\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "RTM\\"; }},
        {"RTMSSE", false, [](const Context& c) { return c.s.diretorioSse + "RTM\\"; },
         [](const Context& c) { return c.s.diretorioSse + "RTM\\"; }},
        {"RPT", false,
         [](const Context& c) {
             // Unlike the other local rows, puts c.sep before and after Relatorios; the folder
             // ensured uses backslashes.
             return c.serverPrefix + ":" + c.s.caminhoBaseDados + c.sep + "Relatorios" + c.sep;
         },
         [](const Context& c) { return c.s.caminhoBaseDados + "Relatorios\\"; }},
        {"IMA", false, [](const Context& c) { return c.s.caminhoBaseDados + "IMAGENS\\"; },
         [](const Context& c) { return c.s.caminhoBaseDados + "IMAGENS\\"; }},
        {"SB", false,
         [](const Context& c) {
             return c.serverPrefix + ":" + c.s.caminhoBaseDados + "VDM_DADOS\\";
         },
         [](const Context& c) { return c.s.caminhoBaseDados + "VDM_DADOS"; }},
        {"STB", false,
         [](const Context& c) {
             // Built on baseRoot, the Caminho_Base_Dados value cut after QIR7, e.g.
             // 'localhost/3050:C:\QIR7\TABDEF\' with a Windows separator.
             return c.serverPrefix + ":" + c.baseRoot + c.sep + "TABDEF" + c.sep;
         },
         [](const Context& c) { return c.baseRoot + c.sep + "TABDEF"; }},
        {"EXE", false, [](const Context& c) { return c.baseRoot + "\\"; }, {}},
    };
    return rows;
}

// With a named server, an unknown code gives empty text.
QString serverTableFallback(const Context&) {
    return {};
}
QString localTableFallback(const Context& c) {
    // Without one, an unknown code gives the TABDEF folder under the base root, e.g.
    // 'C:\QIR7\TABDEF\'.
    return c.baseRoot + "\\TABDEF\\";
}

// The suite's paths are Windows paths; where this machine's file system is
// touched, a backslash separates folders too.
QString toLocalPath(const QString& folder) {
#ifdef Q_OS_WIN
    return folder;
#else
    // Example on Unix: 'C:\QIR7\RTM\' becomes 'C:/QIR7/RTM/'.
    QString local = folder;
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return local;
#endif
}

void ensureFolder(const QString& folder) {
    const QString local = toLocalPath(folder);
    // An existing folder is left alone; the error message names the folder as the table wrote it,
    // before separators were converted.
    if (QFileInfo(local).isDir())
        return;
    // One level only: the parent must already exist.
    if (!QDir().mkdir(local))
        throw ResolverError(QStringLiteral("Não é possível criar o diretório: ") + folder);
}

void checkYear(const QString& ano, const QString& code) {
    // Both Ano and the characters after the two-letter prefix must parse as integers, or
    // ConvertError propagates; the values are then discarded. Example: DA2023 checks '2023', DAX
    // fails on 'X', and an empty Ano fails for every DA or BA code.
    const QString suffix = code.mid(2);
    textToInt(ano);
    if (!suffix.isEmpty())
        textToInt(suffix);
}

} // namespace

PathResolver::PathResolver(QString dir) : dir_(std::move(dir)) {}

QString PathResolver::RetornaCaminho(const QString& rawCode) const {
    // qir.ini is read on every call, so edits take effect at once.
    const Context c = makeContext(InstallationSettings::read(dir_));
    const QString code = toUpperAscii(rawCode);
    // A Servidor that is present but empty counts as no server.
    const bool named = !c.s.servidor.isEmpty();
    const std::vector<Row>& table = named ? serverTable() : localTable();

    QString result;
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const Row& r) { return matches(r, code); });
    if (row == table.end()) {
        result = named ? serverTableFallback(c) : localTableFallback(c);
    } else {
        // The year check runs before any folder is created, so a bad code leaves the disk
        // untouched.
        if (isYearRow(*row))
            checkYear(c.s.ano, code);
        // A folder that cannot be created throws ResolverError, and no path is returned.
        if (row->ensure)
            ensureFolder(row->ensure(c));
        result = row->result(c);
    }

    // These codes have no row, so the table's fallback was computed first; these returns replace
    // it whichever table was used.
    if (code == QLatin1String("DLLFB"))
        return c.s.caminhoDllCon + c.s.dllCon;
    if (code == QLatin1String("CDLLFB"))
        return c.s.caminhoDllCon;
    if (code == QLatin1String("PORTA"))
        return c.s.portaCon;
    return result;
}

QString RetornaCaminho(const QString& code) {
    // Resolves against installationDir() as it stands at call time, including any override.
    return PathResolver(installationDir()).RetornaCaminho(code);
}

} // namespace qir
