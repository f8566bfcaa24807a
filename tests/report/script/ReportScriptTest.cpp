// Template scripts against the layout of a small fixed log: what handlers
// change prints for that entry only, totals and variables carry across
// entries, and every fault ends the run with "<object>: <message> (line N)".
#include "report/LogReportFixture.h"
#include "report/script/ReportScripts.h"
#include "report/template/ReportError.h"
#include "report/template/TemplateXml.h"

#include <QJsonArray>
#include <functional>
#include <gtest/gtest.h>

// Failures show texts as texts.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace qir::test {
namespace {

using report::TbndBand;
using report::TbndMemoView;
using report::TbndReport;
using report::TbndView;

// Six users' entries over two pages (15 entries a page): deletions, empty
// and null texts, and the table SENHAS on the first page only.
std::vector<LogRow> fixedLog() {
    // The index is capped at 5, so entries 1–3 are ANA, 4–5 BETO and 6–20 CARLA: counts 3, 2 and
    // 15, which the group-footer case expects.
    std::vector<LogRow> rows = oneLineEntries(20);
    const char* users[] = {"ANA", "ANA", "ANA", "BETO", "BETO", "CARLA"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].usuario = QString::fromLatin1(users[std::min<std::size_t>(i, 5)]);
    // Entries 2, 4 and 17 are deletions, the ones the red-font case expects in red.
    rows[1].acao = rows[3].acao = rows[16].acao = QStringLiteral("EXCLUIU");
    // Entries 3 and 4 both fall on page 1 of the 15-a-page layout, so only that page should get
    // the stamp.
    rows[2].tabela = rows[3].tabela = QStringLiteral("SENHAS");
    // Entry 3 gets an empty byte array and entry 5 a null value. The hidden-text case expects both
    // to print nothing, leaving 18 of 20.
    rows[2].log = QByteArray();
    rows[4].log = QVariant();
    return rows;
}

// Searches the pages in order and returns the first band with that name. It throws instead of
// returning null, so a misspelled name fails the test at once.
TbndBand& band(TbndReport& report, const QString& name) {
    for (report::TbndReportPage* page : report.reportPages()) {
        if (TbndBand* b = page->findBand(name))
            return *b;
    }
    throw std::runtime_error("no band " + name.toStdString());
}

// Looks up the object only within the named band.
TbndView& object(TbndReport& report, const QString& bandName, const QString& name) {
    TbndView* view = band(report, bandName).findObject(name);
    if (!view)
        throw std::runtime_error("no object " + name.toStdString());
    return *view;
}

// The fixed geometry fits the memo inside the footer heights used below. The returned reference
// stays valid after the move, because unique_ptr keeps the memo at the same heap address when the
// band's vector grows.
TbndMemoView& addMemo(TbndReport& report, const QString& bandName, const QString& name,
                      const QString& text) {
    auto memo = std::make_unique<TbndMemoView>();
    memo->name = name;
    memo->left = 4;
    memo->top = 2;
    memo->width = 300;
    memo->height = 15;
    memo->memo = QStringList{text};
    TbndMemoView& added = *memo;
    band(report, bandName).objects.push_back(std::move(memo));
    return added;
}

// Every output of a named object through the run, page by page, from the
// layout JSON, with the font colour its prepared style holds.
struct Printed {
    int page;
    QString text;
    QString fontColor;
};

// The band index b and object index o in the prepared page are used as indices into the JSON from
// r.bands(p), which pairs each object with its dumped text. A negative style index gives an empty
// colour.
std::vector<Printed> printed(const LogReportRun& r, const QString& name) {
    std::vector<Printed> out;
    const auto& pages = r.report.previewPages();
    for (int p = 0; p < r.pageCount(); ++p) {
        const auto page = pages.page(p);
        const QJsonArray bands = r.bands(p);
        for (std::size_t b = 0; b < page->bands.size(); ++b) {
            const auto& objects = page->bands[b].objects;
            for (std::size_t o = 0; o < objects.size(); ++o) {
                if (objects[o].name != name)
                    continue;
                const QJsonObject dumped =
                    bands[int(b)][QStringLiteral("objects")].toArray()[int(o)].toObject();
                out.push_back(
                    {p, dumped[QStringLiteral("text")].toString(),
                     objects[o].style >= 0 ? pages.style(objects[o].style).font.color : QString()});
            }
        }
    }
    return out;
}

QStringList texts(const std::vector<Printed>& list) {
    QStringList out;
    for (const Printed& p : list)
        out.append(p.text);
    return out;
}

// setUp edits the template before the run, and check reads the result of that run.
struct ScriptCase {
    const char* what;
    std::function<void(TbndReport&)> setUp;
    std::function<void(const LogReportRun&)> check;
};

TEST(ReportScripts, HandlersChangeWhatOneEntryPrintsAndKeepTotalsAcrossEntries) {
    const ScriptCase cases[] = {
        {"deletions in red",
         [](TbndReport& r) {
             // Only the deleted entries turn red, shown as "#ff0000". The other 19 keep
             // "clWindowText", which shows the handler's change lasts for one entry only.
             object(r, "MasterData1", "Memo13").scripts.beforePrint =
                 "if (DBLog.ACAO == 'EXCLUIU')\n    this.font.color = 'red';";
         },
         [](const LogReportRun& r) {
             const auto actions = printed(r, "Memo13");
             ASSERT_EQ(actions.size(), 20u);
             for (const Printed& p : actions) {
                 SCOPED_TRACE(p.text.toStdString());
                 EXPECT_EQ(p.fontColor,
                           p.text == "EXCLUIU" ? QStringLiteral("#ff0000") : "clWindowText");
             }
         }},
        {"hidden empty text",
         [](TbndReport& r) {
             // The expected count of 18 shows that both the empty and the null log compare equal
             // to '' here.
             object(r, "MasterData1", "DBLogLOG").scripts.beforePrint =
                 "this.visible = DBLog.LOG != '';";
         },
         [](const LogReportRun& r) {
             const QStringList logs = texts(printed(r, "DBLogLOG"));
             EXPECT_EQ(logs.size(), 18);
             EXPECT_EQ(logs.mid(0, 3), (QStringList{"registro 1", "registro 2", "registro 4"}));
             EXPECT_EQ(logs.last(), "registro 20");
         }},
        {"a per-user count in a group footer",
         [](TbndReport& r) {
             // The cast treats GroupHeader1 as a group header. Grouping by user resets the count
             // at each header, and the data band's afterPrint adds one per entry, which gives 3, 2
             // and 15.
             auto& group = static_cast<report::TbndGroupHeader&>(band(r, "GroupHeader1"));
             group.condition = QStringLiteral("DBLog.\"USUARIO\"");
             group.scripts.beforePrint = "Report.variables.Entradas = 0;";
             band(r, "MasterData1").scripts.afterPrint = "Report.variables.Entradas += 1;";
             // Height 20 gives room for the memo, placed at top 2 with height 15.
             band(r, "GroupFooter1").height = 20;
             addMemo(r, "GroupFooter1", "Count", "Entradas: [Entradas]");
         },
         [](const LogReportRun& r) {
             EXPECT_EQ(texts(printed(r, "Count")),
                       (QStringList{"Entradas: 3", "Entradas: 2", "Entradas: 15"}));
         }},
        {"a page stamp by condition",
         [](TbndReport& r) {
             // The global senhas is shared by all handlers. The data band sets it for an entry of
             // SENHAS, and the footer memo shows it, then clears it so the next page starts false.
             // Only page 0 qualifies, and its text becomes "CONFIDENCIAL 1".
             r.script = "var senhas = false;";
             band(r, "MasterData1").scripts.beforePrint =
                 "if (DBLog.TABELA == 'SENHAS') senhas = true;";
             addMemo(r, "PageFooter1", "Stamp", "CONFIDENCIAL").scripts.beforePrint =
                 "this.visible = senhas;\nthis.text = 'CONFIDENCIAL ' + Report.page;\n"
                 "senhas = false;";
         },
         [](const LogReportRun& r) {
             ASSERT_EQ(r.pageCount(), 2);
             const auto stamps = printed(r, "Stamp");
             ASSERT_EQ(stamps.size(), 1u);
             EXPECT_EQ(stamps[0].page, 0);
             EXPECT_EQ(stamps[0].text, "CONFIDENCIAL 1");
         }},
        {"a variable kept across entries, a data-field memo's text set",
         [](TbndReport& r) {
             // n is 0 after the report script, startScript sets it to 100, and the band's
             // beforePrint raises it before Memo21's handler reads it for each entry, so the
             // entries print 101 through 120.
             r.script = "var n = 0;\nfunction label(v) { return n + ': ' + v; }";
             r.startScript = "n = 100;";
             band(r, "MasterData1").scripts.beforePrint = "n++;";
             object(r, "MasterData1", "Memo21").scripts.beforePrint =
                 "this.text = label(DBLog.MODULO);";
         },
         [](const LogReportRun& r) {
             const QStringList modules = texts(printed(r, "Memo21"));
             ASSERT_EQ(modules.size(), 20);
             EXPECT_EQ(modules.first(), "101: CADASTRO");
             EXPECT_EQ(modules.last(), "120: CADASTRO");
         }},
        {"fields and system values as scripts see them",
         [](TbndReport& r) {
             // The second output shows how each value arrives: ID as a JS number, DATA as a Date
             // whose month needs getMonth() + 1, HORA as text, and Report.totalPages reads 0 while
             // the run is under way.
             object(r, "MasterData1", "Memo21").scripts.beforePrint =
                 "this.text = [typeof DBLog.ID, DBLog.ID, DBLog.DATA.getFullYear(),\n"
                 "    DBLog.DATA.getMonth() + 1, DBLog.DATA.getDate(), DBLog.HORA,\n"
                 "    Report.line, Report.date.getFullYear(), Report.totalPages].join(' ');";
         },
         [](const LogReportRun& r) {
             EXPECT_EQ(texts(printed(r, "Memo21")).value(1),
                       "number 2 2016 12 1 09:30:15 1 2016 0");
         }},
        {"the object's own properties, read and written",
         [](TbndReport& r) {
             // Toggling bold reads the current value before writing it. The checks look at the
             // style and height of the prepared output.
             object(r, "MasterData1", "Memo13").scripts.beforePrint =
                 "this.font.size = 12; this.font.bold = !this.font.bold;\n"
                 "this.fillColor = '#00ff00'; this.frame.bottom = true;\n"
                 "this.height = this.height + 1;";
         },
         [](const LogReportRun& r) {
             const auto& pages = r.report.previewPages();
             const auto page = pages.page(0);
             for (const auto& b : page->bands) {
                 for (const auto& o : b.objects) {
                     if (o.name != "Memo13")
                         continue;
                     const auto& style = pages.style(o.style);
                     EXPECT_EQ(style.font.height, 16);
                     EXPECT_TRUE(style.font.bold);
                     EXPECT_EQ(style.fillColor, "#00ff00");
                     EXPECT_TRUE(style.frame.has(report::FrameLine::Bottom));
                     EXPECT_NEAR(o.height, 16.11812, 1e-6);
                 }
             }
         }},
    };
    // A fresh run for each case keeps the handlers and variables of one case out of the next.
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogReportRun r(fixedLog());
        c.setUp(r.report);
        // Saving before and after the run shows that handler changes to this.* reach only the
        // prepared pages, never the template.
        const QByteArray before = report::saveTemplate(r.report);
        ASSERT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();
        c.check(r);
        // The run changed nothing of the template.
        EXPECT_EQ(report::saveTemplate(r.report), before);
    }
}

struct FaultCase {
    const char* what;
    std::function<void(TbndReport&)> setUp;
    // Also ends with "..." for syntax errors, where only the beginning of the message is fixed.
    QString error; // the whole text, or its beginning when it ends with "..."
};

TEST(ReportScripts, AFaultAtAnyEventEndsTheRunWithTheObjectAndTheLine) {
    // The expected texts show that report-level code (main script, start, end) is reported as
    // Relatorio, and handler faults by the name of their band or object.
    const FaultCase cases[] = {
        {"syntax, report script", [](TbndReport& r) { r.script = "var a = 1;\nvar = 2;"; },
         "Relatorio: SyntaxError: ..."},
        {"syntax, object handler",
         [](TbndReport& r) { object(r, "MasterData1", "Memo13").scripts.afterPrint = "\n\nif ("; },
         "Memo13: SyntaxError: ..."},
        {"throw, report script", [](TbndReport& r) { r.script = "\nthrow new Error('cedo');"; },
         "Relatorio: Error: cedo (line 2)"},
        {"throw, start",
         [](TbndReport& r) { r.startScript = "throw new RangeError('no início');"; },
         "Relatorio: RangeError: no início (line 1)"},
        {"throw, end", [](TbndReport& r) { r.endScript = "\n\nthrow new Error('no fim');"; },
         "Relatorio: Error: no fim (line 3)"},
        {"throw, band before print",
         [](TbndReport& r) {
             band(r, "MasterData1").scripts.beforePrint =
                 "if (DBLog.ID == 3)\n    throw new Error('parou');";
         },
         "MasterData1: Error: parou (line 2)"},
        {"throw, object after print",
         [](TbndReport& r) {
             object(r, "PageFooter1", "SysMemo1").scripts.afterPrint =
                 "throw new TypeError('depois');";
         },
         "SysMemo1: TypeError: depois (line 1)"},
        {"a thrown text",
         [](TbndReport& r) { band(r, "PageHeader1").scripts.beforePrint = "throw 'texto';"; },
         "PageHeader1: Uncaught exception: texto"},
        {"unknown field",
         [](TbndReport& r) {
             object(r, "MasterData1", "Memo13").scripts.beforePrint =
                 "var ok = DBLog.ACAO;\nvar x = DBLog.NADA;";
         },
         "Memo13: TypeError: Field not found: DBLog.\"NADA\" (line 2)"},
        {"unknown property",
         [](TbndReport& r) {
             object(r, "MasterData1", "Memo13").scripts.beforePrint = "this.colour = 'red';";
         },
         "Memo13: TypeError: Memo13 has no property colour (line 1)"},
        {"unknown font property",
         [](TbndReport& r) {
             object(r, "MasterData1", "Memo13").scripts.beforePrint = "\nthis.font.colour = 1;";
         },
         "Memo13: TypeError: Memo13.font has no property colour (line 2)"},
        {"a colour that is none",
         [](TbndReport& r) {
             object(r, "MasterData1", "Memo13").scripts.beforePrint =
                 "this.font.color = 'azulado';";
         },
         "Memo13: TypeError: Memo13.font.color takes a colour (\"red\", \"#ff0000\", "
         "\"clNone\"), not azulado (line 1)"},
        {"a read-only property",
         [](TbndReport& r) { band(r, "MasterData1").scripts.beforePrint = "this.name = 'x';"; },
         "MasterData1: TypeError: MasterData1.name cannot be changed (line 1)"},
        {"an undefined name",
         [](TbndReport& r) { band(r, "MasterData1").scripts.beforePrint = "total += 1;"; },
         "MasterData1: ReferenceError: total is not defined (line 1)"},
        {"a built-in bound", [](TbndReport& r) { r.script = "var s = 'x'.repeat(1e9);"; },
         "Relatorio: RangeError: repeat would make more than 16777216 elements (line 1)"},
    };
    // Exactly one error: the first fault ends the run, so no later event adds another.
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        LogReportRun r(fixedLog());
        c.setUp(r.report);
        ASSERT_FALSE(r.run());
        ASSERT_EQ(r.report.errors().size(), 1) << r.report.errors().join('\n').toStdString();
        const QString error = r.report.errors().first();
        // chopped(3) removes the "..." and leaves the prefix to compare.
        if (c.error.endsWith(QLatin1String("...")))
            EXPECT_TRUE(error.startsWith(c.error.chopped(3))) << error.toStdString();
        else
            EXPECT_EQ(error, c.error);
        // The error box shows the same text.
        EXPECT_EQ(
            r.errorBoxes,
            QStringList{QStringLiteral("Error|The following error(s) have occured:\r\n") + error});
    }
}

TEST(ReportScripts, ASyntaxErrorStopsTheRunBeforeAnyPageAndNamesTheLine) {
    LogReportRun r(fixedLog());
    object(r.report, "MasterData1", "Memo13").scripts.beforePrint = "var a = 1;\n\nvar = 2;";
    ASSERT_FALSE(r.run());
    EXPECT_EQ(r.pageCount(), 0);
    EXPECT_TRUE(r.report.errors().value(0).endsWith(QLatin1String("(line 3)")))
        << r.report.errors().value(0).toStdString();
    // scriptSyntaxError gives the same text the run reports without the "Memo13: " prefix, and an
    // empty optional for code that parses.
    EXPECT_EQ(report::scriptSyntaxError("var a = 1;\n\nvar = 2;").value_or(QString()),
              r.report.errors().value(0).mid(QStringLiteral("Memo13: ").size()));
    EXPECT_FALSE(report::scriptSyntaxError("if (DBLog.ACAO == 'EXCLUIU') this.visible = false;"));
}

TEST(ReportScripts, AnEndlessHandlerIsStoppedEvenWhenItCatchesAndNothingIsPrinted) {
    // The second loop catches whatever is thrown inside an outer endless loop. Its expected error
    // shows that the time limit still ends it.
    const char* loops[] = {
        "while (true) {}",
        "for (;;) { try { while (true) {} } catch (e) {} }",
    };
    for (const char* loop : loops) {
        SCOPED_TRACE(loop);
        LogReportRun r(fixedLog());
        band(r.report, "PageHeader1").scripts.beforePrint = loop;
        ASSERT_FALSE(r.run());
        EXPECT_EQ(r.report.errors(),
                  QStringList{"PageHeader1: the script ran longer than 2000 ms and was stopped"});
        // The stopped header never appears on page 0.
        EXPECT_EQ(r.countBands(0, QStringLiteral("PageHeader1")), 0);
    }
}

TEST(ReportScripts, AHandlerThatKeepsTakingMemoryIsStopped) {
    LogReportRun r(fixedLog());
    // kept holds every string it makes, so memory grows on every pass until the limit stops the
    // run.
    band(r.report, "PageHeader1").scripts.beforePrint =
        "var kept = [];\nfor (;;) kept.push('x'.repeat(1000000 + kept.length));";
    ASSERT_FALSE(r.run());
    EXPECT_EQ(r.report.errors(),
              QStringList{"PageHeader1: the script took more than 256 MiB and was stopped"});
}

TEST(ReportScripts, NothingOutsideTheReportIsWithinReach) {
    // Names a script could reach files, processes, the network, modules or
    // code run later through: none of them exists.
    LogReportRun r(fixedLog());
    // Function('return this') gets the global object. The first check throws with the name of any
    // reach name that is defined. The second lists every global not in builtIn and throws "also
    // ..." with them, so any added global fails the run. builtIn names the script's own var
    // globals (reach, global, builtIn, own) and the report's DBLog and Report.
    r.report.script =
        "var reach = ['require', 'process', 'print', 'console', 'Qt', 'XMLHttpRequest', 'fetch',\n"
        "    'importScripts', 'load', 'readFile', 'quit', 'gc', 'Promise', 'Atomics',\n"
        "    'SharedArrayBuffer', 'ArrayBuffer', 'WebSocket', 'Worker', 'setTimeout', 'qsTr',\n"
        "    'QFile', 'QProcess', 'File', 'os', 'module', 'exports'];\n"
        "var global = Function('return this')();\n"
        "reach.forEach(function (n) { if (typeof global[n] !== 'undefined') throw new Error(n); "
        "});\n"
        "var builtIn = ['Object', 'String', 'Symbol', 'Number', 'Boolean', 'Array', 'Function',\n"
        "    'Date', 'RegExp', 'Error', 'EvalError', 'RangeError', 'ReferenceError', "
        "'SyntaxError',\n"
        "    'TypeError', 'URIError', 'URL', 'URLSearchParams', 'WeakSet', 'Set', 'WeakMap', "
        "'Map',\n"
        "    'Math', 'JSON', 'Reflect', 'Proxy', 'undefined', 'NaN', 'Infinity', 'eval', "
        "'parseInt',\n"
        "    'parseFloat', 'isNaN', 'isFinite', 'decodeURI', 'decodeURIComponent', 'encodeURI',\n"
        "    'encodeURIComponent', 'escape', 'unescape', 'DBLog', 'Report', 'reach', 'global',\n"
        "    'builtIn', 'own'];\n"
        "var own = Object.getOwnPropertyNames(global).filter(function (n) {\n"
        "    return builtIn.indexOf(n) < 0;\n"
        "});\n"
        "if (own.length) throw new Error('also ' + own.join(' '));";
    // The handler's this must not expose the QObject members deleteLater or objectName.
    object(r.report, "MasterData1", "Memo13").scripts.beforePrint =
        "if ('deleteLater' in this || 'objectName' in this) throw new Error('a QObject');";
    // Any throw from either script above becomes an error and fails this run.
    EXPECT_TRUE(r.run()) << r.report.errors().join('\n').toStdString();

    // Each entry pairs a handler with the beginning of the error its run must report after
    // "Memo13: ".
    const std::pair<const char*, const char*> attempts[] = {
        {"import('/etc/passwd');", "SyntaxError"},
        {"console.log('x');", "ReferenceError: console is not defined"},
        {"this.deleteLater();", "TypeError: "},
        {"new XMLHttpRequest();", "ReferenceError: XMLHttpRequest is not defined"},
        {"Qt.include('/etc/passwd');", "ReferenceError: Qt is not defined"},
    };
    for (const auto& [code, error] : attempts) {
        SCOPED_TRACE(code);
        // For deleteLater, the exact "no property" message is required as well as the TypeError
        // prefix.
        const bool quitsQObject = QByteArray(code).contains("deleteLater");
        LogReportRun attempt(fixedLog());
        object(attempt.report, "MasterData1", "Memo13").scripts.beforePrint =
            QString::fromUtf8(code);
        ASSERT_FALSE(attempt.run());
        EXPECT_TRUE(attempt.report.errors().value(0).startsWith(QStringLiteral("Memo13: ") +
                                                                QString::fromUtf8(error)))
            << attempt.report.errors().value(0).toStdString();
        if (quitsQObject) {
            EXPECT_TRUE(attempt.report.errors().value(0).contains(
                QLatin1String("Memo13 has no property deleteLater")));
        }
    }
}

TEST(ReportScripts, TheTemplateFileKeepsEveryScriptByteForByte) {
    // Holds text that XML could alter: CRLF, "]]>", < > &, text that looks like markup, a
    // non-ASCII letter, and leading and trailing spaces and tabs.
    const QString tricky = QStringLiteral(
        "  // começo\r\nif (a < b && c > d) { x = \"]]>\"; }\n\n\tvar t = '<handler/>';\r\n  ");
    LogReportRun r(fixedLog());
    r.report.script = tricky;
    r.report.startScript = QStringLiteral("var n = 0;");
    r.report.endScript = QStringLiteral("n = -1;\n");
    // The braces fill beforePrint and then afterPrint, as the afterPrint check below confirms.
    band(r.report, "MasterData1").scripts = {QStringLiteral("n++;"), tricky};
    object(r.report, "MasterData1", "Memo13").scripts.beforePrint = tricky;
    object(r.report, "PageHeader1", "Line1").scripts.afterPrint = QStringLiteral("x = 1;");
    const QByteArray saved = report::saveTemplate(r.report);

    TbndReport loaded;
    report::loadTemplate(loaded, saved);
    // Saving the loaded template reproduces the same bytes, so loading loses nothing.
    EXPECT_EQ(report::saveTemplate(loaded), saved);
    EXPECT_EQ(loaded.script, tricky);
    EXPECT_EQ(loaded.startScript, "var n = 0;");
    EXPECT_EQ(loaded.endScript, "n = -1;\n");
    EXPECT_EQ(band(loaded, "MasterData1").scripts.afterPrint, tricky);
    EXPECT_EQ(object(loaded, "MasterData1", "Memo13").scripts.beforePrint, tricky);
    EXPECT_EQ(object(loaded, "PageHeader1", "Line1").scripts.afterPrint, "x = 1;");
    // An object without handlers loads with empty scripts.
    EXPECT_TRUE(object(loaded, "MasterData1", "Memo9").scripts.empty());

    // A CR is written as a character reference, the rest as it is.
    EXPECT_TRUE(saved.contains("// começo&#13;\nif (a &lt; b &amp;&amp; c &gt; d)"));
    // The built-in log report has none, and its file no handler element.
    EXPECT_FALSE(report::builtInLogReportTemplate().contains("<handler"));
}

TEST(ReportScripts, AHandlerElementMustNameAnEventOnceAndHoldOnlyCode) {
    const std::pair<const char*, const char*> faults[] = {
        {R"(<band class="TbndPageHeader" name="B"><handler event="onPrint">x</handler></band>)",
         "Template line 3: unknown event \"onPrint\" of <handler>"},
        {R"(<band class="TbndPageHeader" name="B"><handler event="start">x</handler></band>)",
         "Template line 3: unknown event \"start\" of <handler>"},
        {"<band class=\"TbndPageHeader\" name=\"B\">\n<handler event=\"beforePrint\">x</handler>"
         "<handler event=\"beforePrint\">y</handler></band>",
         "Template line 4: handler beforePrint given twice"},
        {R"(<band class="TbndPageHeader" name="B"><handler event="afterPrint"><b/></handler></band>)",
         "Template line 3: ..."},
    };
    for (const auto& [bandXml, error] : faults) {
        SCOPED_TRACE(bandXml);
        // The smallest template that holds one band: the XML declaration, report format 1 and one
        // page.
        const QByteArray xml =
            QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report format=\"1\">\n"
                       "<page class=\"TbndReportPage\" name=\"P\">") +
            bandXml + "</page></report>";
        TbndReport report;
        try {
            report::loadTemplate(report, xml);
            // ADD_FAILURE rather than FAIL, so the loop still checks the remaining cases.
            ADD_FAILURE() << "read";
        } catch (const report::ReportError& e) {
            const QString expected = QString::fromUtf8(error);
            if (expected.endsWith(QLatin1String("...")))
                EXPECT_TRUE(e.message().startsWith(expected.chopped(3)))
                    << e.message().toStdString();
            else
                EXPECT_EQ(e.message(), expected);
        }
    }
}

} // namespace
} // namespace qir::test
