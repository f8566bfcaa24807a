/*
 * Specifies PathResolver::RetornaCaminho, which turns a short code into a server string, a folder
 * or a file name, using the QIR section of the installation's settings. Each table case gives its
 * ini lines, the code, and either the expected result or the expected error message. Cases cover
 * settings with a named server and without one; cases whose name ends in "creates" get a VDM_DADOS
 * folder first. Further tests check folder creation, that settings are reread at every call, and
 * how textToInt converts text to numbers.
 */
#include "core/PathResolver.h"

#include "core/Error.h"
#include "core/IntegerText.h"
#include "core/Windows1252.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using qir::test::TestInstallation;

// `{dir}` in an ini line or expected text stands for the test's own
// installation folder, for the codes that create folders.
struct ResolverCase {
    const char* name;
    const char* ini; // lines of section QIR; nullptr: no qir.ini at all
    const char* code;
    const char* expected;
    const char* error = nullptr; // expected message instead of a result
};

// Named server on Windows: AP gives Diretorio_Servidor itself, D gives its VDM_DADOS folder, and
// DA2015 passes because both Ano and the suffix are numeric.
constexpr const char* kServerWin = "Servidor=srv01\r\nCaminho_Base_Dados=C:\\QIR7\\\r\n"
                                   "Diretorio_Servidor=\\\\srv01\\qir7\\\r\nAno=2016\r\n";
// Named server with SO_Servidor=LINUX: BA joins Caminho_Base_Dados with forward slashes, giving
// srv01/3050:/opt/qir7/VDM_DADOS/.
constexpr const char* kServerLinux = "Servidor=srv01\r\nSO_Servidor=LINUX\r\n"
                                     "Caminho_Base_Dados=/opt/qir7/\r\nAno=2016\r\n"
                                     "Diretorio_Servidor=\\\\srv01\\qir7\\sistema\\\r\n";
constexpr const char* kLocal = "Caminho_Base_Dados=D:\\Qir7\\Dados\\\r\nAno=2016\r\n";

// Without Servidor the host is localhost, and the port is 3050 unless PORTACON sets one; an empty
// PORTACON leaves srv01/ with nothing after the slash. SO_Servidor counts only in upper case:
// "linux" keeps the backslash. Year errors quote the offending text in doubled quotes, and an
// empty suffix gives ''''.
const ResolverCase kCases[] = {
    // The Part's own examples.
    {"B_named_server_default_port", "Servidor=srv01\r\nCaminho_Base_Dados=C:\\QIR7\\\r\n", "B",
     "srv01/3050:C:\\QIR7\\VDM_DADOS\\"},
    {"B_linux_server", "Servidor=srv01\r\nSO_Servidor=LINUX\r\nCaminho_Base_Dados=/opt/qir7/\r\n",
     "B", "srv01/3050:/opt/qir7/VDM_DADOS/"},
    {"B_linux_lower_case_keeps_backslash",
     "Servidor=srv01\r\nSO_Servidor=linux\r\nCaminho_Base_Dados=/opt/qir7/\r\n", "B",
     "srv01/3050:/opt/qir7/VDM_DADOS\\"},
    {"B_no_server", "Caminho_Base_Dados=C:\\QIR7\\\r\n", "B",
     "localhost/3050:C:\\QIR7\\VDM_DADOS\\"},
    {"B_without_ini", nullptr, "B", "localhost/3050:VDM_DADOS\\"},
    {"DLLFB_without_ini", nullptr, "DLLFB",
     "C:\\Arquivos de programas\\Firebird\\Firebird_2_1\\bin\\fbclient.dll"},
    {"code_lower_case_b", "Caminho_Base_Dados=C:\\QIR7\\\r\n", "b",
     "localhost/3050:C:\\QIR7\\VDM_DADOS\\"},
    {"code_lower_case_dllfb", "DLLCON=libfbclient.so.2\r\nCaminhoDLLCON=/usr/lib/\r\n", "dllfb",
     "/usr/lib/libfbclient.so.2"},
    {"TD_marker_cut_upper_cases", kLocal, "TD", "D:\\QIR7\\TABDEF\\"},
    {"EXE_without_marker_doubles_backslash", "Caminho_Base_Dados=E:\\Sistema\\\r\n", "EXE",
     "E:\\Sistema\\\\"},
    {"DA_year_with_empty_ano", "Caminho_Base_Dados=C:\\QIR7\\\r\n", "DA2016", nullptr,
     "'''' is not a valid integer value"},
    {"DA_numeric_ano_no_suffix", "Caminho_Base_Dados=C:\\QIR7\\\r\nAno=2016\r\n", "DA",
     "C:\\QIR7\\VDM_DADOS\\"},
    {"DA_suffix_not_a_number", "Caminho_Base_Dados=C:\\QIR7\\\r\nAno=2016\r\n", "DAXYZ", nullptr,
     "''XYZ'' is not a valid integer value"},
    {"BA_ano_not_a_number", "Servidor=srv01\r\nAno=dois mil\r\n", "BA2015", nullptr,
     "''dois mil'' is not a valid integer value"},
    {"empty_port_value", "Servidor=srv01\r\nPORTACON=\r\n", "SRV", "srv01/"},
    {"empty_ServidorTabDef_no_fallback",
     "Servidor=srv01\r\nServidorTabDef=\r\nCaminho_Base_Dados=C:\\QIR7\\\r\n", "TB",
     "localhost/3050:C:\\QIR7\\TABDEF\\"},
    {"ServidorTabDef_defaults_to_Servidor", "Servidor=srv01\r\nCaminho_Base_Dados=C:\\QIR7\\\r\n",
     "TB", "srv01/3050:C:\\QIR7\\TABDEF\\"},
    {"TB_definition_server_linux",
     "Servidor=srv01\r\nServidorTabDef=srv02\r\nSO_ServidorTabDef=LINUX\r\n"
     "Caminho_TabDef=/opt/qir7/defs\r\n",
     "TB", "srv02/3050:/opt/QIR7/TABDEF/"},
    {"PORTA_override", "Servidor=srv01\r\nPORTACON=3051\r\n", "PORTA", "3051"},
    {"CDLLFB_override", "CaminhoDLLCON=C:\\fb\\\r\n", "CDLLFB", "C:\\fb\\"},
    {"quoted_and_blank_values", "Servidor = \"srv01\" \r\nPORTACON='3055'\r\n", "SRV",
     "srv01/3055"},

    // Server-named table, every code.
    {"srv_D", kServerWin, "D", "\\\\srv01\\qir7\\VDM_DADOS\\"},
    {"srv_SRV", kServerWin, "SRV", "srv01/3050"},
    {"srv_DA", kServerWin, "DA2015", "\\\\srv01\\qir7\\VDM_DADOS\\"},
    {"srv_BA", kServerLinux, "BA", "srv01/3050:/opt/qir7/VDM_DADOS/"},
    {"srv_TD", kServerLinux, "TD", "\\\\srv01\\QIR7\\TABDEF\\"},
    {"srv_TB_marker", kServerWin, "TB", "srv01/3050:C:\\QIR7\\TABDEF\\"},
    {"srv_BK", kServerLinux, "BK", "/opt/qir7/VDM_DADOS/"},
    {"srv_AP", kServerWin, "AP", "\\\\srv01\\qir7\\"},
    {"srv_EXE", "Servidor=srv01\r\nDiretorio_Servidor=\\\\srv01\\Qir7\\exe\\\r\n", "EXE",
     "\\\\srv01\\QIR7\\"},
    {"srv_IMA_not_in_table", kServerWin, "IMA", ""},
    {"srv_SB_not_in_table", kServerWin, "SB", ""},
    {"srv_unknown_code", kServerWin, "XYZ", ""},
    {"srv_BKAD_creates", "Servidor=srv01\r\nDiretorio_Servidor={dir}\r\n", "BKAD",
     "{dir}VDM_DADOS\\BCK\\", nullptr},
    {"srv_RTMSSE", "Servidor=srv01\r\nDiretorio_SSE={dir}\r\n", "RTMSSE", "{dir}RTM\\"},
    {"srv_RPT_follows_separator",
     "Servidor=srv01\r\nSO_Servidor=LINUX\r\nDiretorio_Servidor={dir}\r\n", "RPT",
     "{dir}Relatorios/"},
    {"srv_RTM", "Servidor=srv01\r\nDiretorio_Servidor={dir}\r\n", "RTM", "{dir}RTM\\"},

    // No-server table, every code.
    {"loc_SRV", kLocal, "SRV", "localhost/3050"},
    {"loc_D", kLocal, "D", "D:\\Qir7\\Dados\\VDM_DADOS\\"},
    {"loc_BK", kLocal, "BK", "D:\\Qir7\\Dados\\VDM_DADOS\\"},
    {"loc_TB", kLocal, "TB", "localhost/3050:D:\\QIR7\\TABDEF\\"},
    {"loc_BA_linux_still_backslash", "SO_Servidor=LINUX\r\nCaminho_Base_Dados=/qir7/\r\nAno=1\r\n",
     "BA", "/qir7/VDM_DADOS\\"},
    {"loc_AP", kLocal, "AP", "D:\\Qir7\\Dados\\"},
    {"loc_STB", "Caminho_Base_Dados={dir}\r\n", "STB", "localhost/3050:{dir}\\TABDEF\\"},
    {"loc_EXE", kLocal, "EXE", "D:\\QIR7\\"},
    {"loc_unknown_code", kLocal, "ZZ", "D:\\QIR7\\TABDEF\\"},
    {"loc_BKAB_creates", "Caminho_Base_Dados={dir}\r\n", "BKAB", "{dir}VDM_DADOS\\BCK\\"},
    {"loc_SB_creates", "Caminho_Base_Dados={dir}\r\n", "SB", "localhost/3050:{dir}VDM_DADOS\\"},
    {"loc_IMA_creates", "Caminho_Base_Dados={dir}\r\n", "IMA", "{dir}IMAGENS\\"},
    {"loc_DE_creates", "Caminho_Base_Dados={dir}\r\n", "DE", "{dir}VDM_DADOS\\EXPORTA\\"},
    {"loc_RPT", "Caminho_Base_Dados={dir}\r\n", "RPT", "localhost/3050:{dir}\\Relatorios\\"},
    {"loc_BKAD_missing_parent", "Caminho_Base_Dados={dir}\r\n", "BKAD", nullptr,
     "Não é possível criar o diretório: {dir}VDM_DADOS\\BCK\\"},
    {"srv_BKAD_missing_parent", "Servidor=srv01\r\nDiretorio_Servidor={dir}nada/\r\n", "BKAD",
     nullptr, "Não é possível criar o diretório: {dir}nada/VDM_DADOS\\BCK\\"},
};

class PathResolverTest : public ::testing::TestWithParam<ResolverCase> {};

// Replaces every {dir} with the test folder. Results append VDM_DADOS right after it, so the
// folder text must already end in a separator.
QString expand(const char* text, const QString& dir) {
    return QString::fromUtf8(text).replace(QStringLiteral("{dir}"), dir);
}

TEST_P(PathResolverTest, Resolves) {
    const ResolverCase& c = GetParam();
    TestInstallation inst;
    // The ini lines are stored as Windows-1252 bytes once {dir} is filled in, so accented folder
    // names reach the resolver as the settings file would hold them.
    if (c.ini)
        inst.writeQirSection(qir::cp1252::fromUnicode(expand(c.ini, inst.dir())));
    // Codes that need a parent folder: VDM_DADOS exists unless the case says not.
    if (QString::fromUtf8(c.name).endsWith(QLatin1String("creates")))
        QDir().mkdir(inst.dir() + "VDM_DADOS");

    // The resolver gets only the installation folder; it reads the settings when RetornaCaminho is
    // called, not here.
    const qir::PathResolver resolver(inst.dir());
    if (c.error) {
        try {
            // Codes are passed exactly as in the table, so lower-case codes such as b and dllfb
            // test that codes match regardless of case.
            resolver.RetornaCaminho(QString::fromUtf8(c.code));
            FAIL() << "no error";
        } catch (const qir::Error& e) {
            // The whole message is compared after {dir} is expanded, so a folder error must name
            // the exact path it tried.
            EXPECT_EQ(e.message(), expand(c.error, inst.dir()));
        }
        return;
    }
    EXPECT_EQ(resolver.RetornaCaminho(QString::fromUtf8(c.code)), expand(c.expected, inst.dir()));
}

INSTANTIATE_TEST_SUITE_P(Codes, PathResolverTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathResolverFolders, CreatesTheFolderWithBackslashesAsSeparators) {
    TestInstallation inst;
    inst.writeQirSection(("Servidor=srv01\r\nDiretorio_Servidor=" + inst.dir() + "\r\n").toUtf8());
    ASSERT_TRUE(QDir().mkdir(inst.dir() + "VDM_DADOS"));
    qir::PathResolver(inst.dir()).RetornaCaminho(QStringLiteral("TPD"));
    EXPECT_TRUE(QFileInfo(inst.dir() + "VDM_DADOS/TEMP").isDir());
    // A second call finds the folder and succeeds again.
    EXPECT_EQ(qir::PathResolver(inst.dir()).RetornaCaminho(QStringLiteral("TPD")),
              inst.dir() + "VDM_DADOS\\TEMP\\");
}

TEST(PathResolverFolders, FailedCreationCreatesNothing) {
    TestInstallation inst;
    inst.writeQirSection(("Caminho_Base_Dados=" + inst.dir() + "\r\n").toUtf8());
    // BKAD needs VDM_DADOS as its parent; with that folder absent, the call throws ResolverError.
    EXPECT_THROW(qir::PathResolver(inst.dir()).RetornaCaminho(QStringLiteral("BKAD")),
                 qir::ResolverError);
    // Nor is the missing parent made on the way, so a failed call leaves no partial folders.
    EXPECT_FALSE(QFileInfo::exists(inst.dir() + "VDM_DADOS"));
}

TEST(PathResolverSettings, AreReadAfreshAtEveryCall) {
    TestInstallation inst;
    inst.writeQirSection("Servidor=one\r\n");
    const qir::PathResolver resolver(inst.dir());
    EXPECT_EQ(resolver.RetornaCaminho("SRV"), "one/3050");
    inst.writeQirSection("Servidor=two\r\n");
    // The resolver keeps no copy of the settings: rewriting the section between calls changes SRV
    // from one/3050 to two/3050.
    EXPECT_EQ(resolver.RetornaCaminho("SRV"), "two/3050");
}

TEST(IntegerText, FollowsThePlatformConversion) {
    struct Case {
        const char* text;
        int value;
        bool ok;
    };
    // Accepted: leading blanks, a sign, and hexadecimal with $ or 0x ($1F is 31). Refused:
    // trailing blanks, decimals, empty text, letters, and values outside a 32-bit int. 2147483648
    // fails while -2147483648 passes.
    const Case cases[] = {
        {"2016", 2016, true},     {" 12", 12, true},
        {"-7", -7, true},         {"+7", 7, true},
        {"$1F", 31, true},        {"0x10", 16, true},
        {"", 0, false},           {"12 ", 0, false},
        {"1.5", 0, false},        {"2147483647", 2147483647, true},
        {"2147483648", 0, false}, {"-2147483648", -2147483647 - 1, true},
        {"abc", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.ok) {
            EXPECT_EQ(qir::textToInt(QString::fromLatin1(c.text)), c.value);
        } else {
            // Every refused text throws ConvertError; none falls back to zero.
            EXPECT_THROW(qir::textToInt(QString::fromLatin1(c.text)), qir::ConvertError);
        }
    }
}

} // namespace
