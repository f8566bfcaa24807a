/*
 * Implements Dialogs with QMessageBox and an application quit, and turns message line breaks into
 * line feeds.
 */
#include "ui/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace qir::ui {

QString withLineFeeds(const QString& text) {
    QString out = text;
    // CRLF pairs go first, so that each pair becomes one line feed, not two.
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

void QtDialogs::showMessage(QWidget* parent, const QString& title, const QString& text,
                            MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
                    title, withLineFeeds(text), QMessageBox::Ok,
                    parent ? parent : QApplication::activeWindow());
    // Plain text shows the message as written, so angle brackets in it are not read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void QtDialogs::quitProgram() {
    // Posted, so that the event being handled (a click) finishes first.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

} // namespace qir::ui
