#pragma once
// Qt's own texts (the file dialog, the buttons of message boxes, the menu of
// a text box) in Japanese like the rest of the program: Qt's translations
// as the system installs them (qt6-translations-l10n on Debian), whatever
// language the desktop runs in.

#include <QCoreApplication>
#include <QString>

namespace tundrix {

// Loads Qt's Japanese translations from Qt's translations folder into `app`
// and makes Japanese the default locale (dates and sizes in the file
// dialog). False when the base translation could not be loaded; Qt then
// speaks English and nothing else changes.
bool InstallQtJapanese(QCoreApplication& app);

// The folder the translations are looked for in.
QString QtTranslationsFolder();

}  // namespace tundrix
