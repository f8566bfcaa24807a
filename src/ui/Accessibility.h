#pragma once

class QCoreApplication;

// What a screen reader and a user of another language meet before any window
// opens: the roles the program's own windows report, and Qt's own texts in
// the user's language.
namespace qir::ui {

// The program's top-level windows that are plain widgets (the main window,
// the window of surrounding entries) report themselves as windows instead of
// as anonymous fillers, and the timeline as a chart. Call once, before the
// first window is made.
void installAccessibleRoles();

// Loads Qt's translations for the user's interface language, so that Qt's
// standard dialogs (files, printing, standard buttons) speak it; the
// program's own texts are not translated. Does nothing when the system has
// no translation for that language.
void installQtTranslations(QCoreApplication& application);

} // namespace qir::ui
