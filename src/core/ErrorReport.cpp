#include "core/ErrorReport.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "core/StartupRules.h"

namespace qir {
namespace {

QString messageOf(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

// The innermost error of a chain built with std::throw_with_nested.
QString firstMessageOf(const std::exception& error) {
    try {
        std::rethrow_if_nested(error);
    } catch (const std::exception& earlier) {
        return firstMessageOf(earlier);
    } catch (...) {
        // An earlier error of an unknown kind says nothing we could show.
    }
    return messageOf(error);
}

} // namespace

QString errorReportText(const std::exception& error) {
    QString text = firstMessageOf(error);
    if (!text.isEmpty() && text.back().unicode() > u'.')
        text += QLatin1Char('.');
    return text;
}

void reportError(std::exception_ptr error, QWidget* parent) {
    try {
        std::rethrow_exception(error);
    } catch (const QuietAbort&) {
    } catch (const std::exception& e) {
        dialogs().showMessage(parent, startup::kApplicationTitle, errorReportText(e),
                              MessageIcon::Error);
    }
}

} // namespace qir
