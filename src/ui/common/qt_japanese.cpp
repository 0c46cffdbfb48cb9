/*
 * Makes Japanese the default locale and installs Qt's qtbase and qt_help translations from Qt's
 * translations folder.
 */
#include "ui/common/qt_japanese.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tundrix {

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

bool InstallQtJapanese(QCoreApplication& app) {
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    QLocale::setDefault(japanese);
    bool base = false;
    // qtbase: dialogs, buttons, text-box menus; qt_help: the help window.
    for (const char* catalogue : {"qtbase", "qt_help"}) {
        // Parented to app, so a loaded translator lives as long as the application; one that fails
        // to load is deleted at once.
        auto* translator = new QTranslator(&app);
        if (translator->load(japanese, QString::fromLatin1(catalogue), QStringLiteral("_"), QtTranslationsFolder())) {
            app.installTranslator(translator);
            if (QLatin1String(catalogue) == QLatin1String("qtbase")) base = true;
        } else {
            delete translator;
        }
    }
    // Only qtbase decides the result.
    return base;
}

}  // namespace tundrix
