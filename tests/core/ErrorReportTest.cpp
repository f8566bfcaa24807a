/*
 * Checks how an error becomes the text a user sees, and how runReported shows it. A table of
 * messages drives a parameterized test of the full-stop rule. One test follows a nested exception
 * back to its innermost error. Another runs several steps through runReported while recording
 * dialogs, to see which errors reach a message box and with what title, text and icon.
 */
#include "core/ErrorReport.h"

#include "core/Error.h"
#include "core/StartupRules.h"
#include "support/RecordingDialogs.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using qir::errorReportText;
using qir::runReported;

// One row of the full-stop table: the name becomes the generated test's suffix, the message is the
// error text given, and shown is the text expected back.
struct FullStopCase {
    const char* name;
    const char* message;
    const char* shown;
};

// A full stop follows when the last character's code is above the full
// stop's (0x2E): letters, digits, "!" (0x21) is below, "/" (0x2F) above.
const FullStopCase kFullStopCases[] = {
    {"letter", "Falha de conexão", "Falha de conexão."},
    {"digit", "Código 42", "Código 42."},
    {"already_full_stop", "Feito.", "Feito."},
    {"exclamation_mark_below", "Erro!", "Erro!"},
    {"closing_parenthesis_below", "(erro)", "(erro)"},
    {"hyphen_below", "a -", "a -"},
    {"slash_above", "C:/dados/", "C:/dados/."},
    {"colon_above", "Erro:", "Erro:."},
    {"accented_letter_above", "Operação não", "Operação não."},
    {"trailing_blank_below", "texto ", "texto "},
    {"trailing_line_break_below", "texto\n", "texto\n"},
    {"empty_message_stays_empty", "", ""},
};

class FullStopTest : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopTest, AddsAFullStopByTheCodeRule) {
    const FullStopCase& c = GetParam();
    // Both sides go through QString::fromUtf8, so accented letters such as ã compare as the same
    // characters and the rule sees the last character, not its last UTF-8 byte.
    EXPECT_EQ(errorReportText(qir::Error(QString::fromUtf8(c.message))),
              QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(ErrorReport, FullStopTest, ::testing::ValuesIn(kFullStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorReportTest, ShowsTheFirstErrorOfAChain) {
    try {
        try {
            throw qir::Error(QStringLiteral("Conexão recusada"));
        } catch (...) {
            // throw_with_nested wraps the qir::Error inside the runtime_error, so the report must
            // skip the outer "while closing" text and show the inner message with its full stop.
            std::throw_with_nested(std::runtime_error("while closing"));
        }
    } catch (const std::exception& e) {
        EXPECT_EQ(errorReportText(e), QStringLiteral("Conexão recusada."));
    }
}

TEST(ErrorReportTest, ReportsInOneBoxWithTitleAndErrorIconAndTheStepStops) {
    qir::test::RecordingDialogs dialogs;
    bool reachedAfterThrow = false;
    runReported([&] {
        throw qir::Error(QStringLiteral("I/O error during \"open\" operation"));
        // This line is never reached: the assertion below proves that a throw ends the step and
        // that runReported does not resume it.
        reachedAfterThrow = true;
    });
    runReported([] { throw std::runtime_error("plain standard error"); });
    // QuietAbort and the empty step add no box, which is why exactly two messages are expected:
    // one for the qir::Error and one for the std::runtime_error.
    runReported([] { throw qir::QuietAbort(); });
    runReported([] {});

    EXPECT_FALSE(reachedAfterThrow);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("AuditelQir Quintara"));
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("I/O error during \"open\" operation."));
    EXPECT_EQ(dialogs.messages[0].icon, qir::MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("plain standard error."));
    // Reporting an error, of either kind, never asks the application to quit.
    EXPECT_EQ(dialogs.quitRequests, 0);
}

} // namespace
