#include "ui/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QWidget>

namespace qir::ui {
namespace {

// Qt describes a top-level QWidget by its class's interface, which for a
// plain widget is a client area: screen readers then announce the window as
// a nameless "filler". Dialogs and main windows have interfaces of their own
// and are left to them.
QAccessibleInterface* programRoles(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // The timeline is a chart of bars, not an anonymous area.
    if (className == QLatin1String("qir::ui::TimelinePanel"))
        return new QAccessibleWidget(widget, QAccessible::Chart);
    if (!widget->isWindow() || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // Only the program's own window classes (a class without its own meta
    // object reads as "QWidget"): Qt's (menus, tooltips) and every dialog
    // keep the roles Qt gives them.
    if ((className != QLatin1String("QWidget") && !className.startsWith(QLatin1String("qir::"))) ||
        object->inherits("QDialog"))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void installAccessibleRoles() {
    QAccessible::installFactory(programRoles);
}

void installQtTranslations(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace qir::ui
