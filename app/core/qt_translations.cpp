/*
 * Loads Qt's Japanese catalogue from Qt's translations folder and installs it on the application,
 * or logs the folder and leaves Qt's texts untranslated when loading fails.
 */
#include "core/qt_translations.h"

#include "core/log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace velmio {

namespace {
constexpr LogTag log("[main]");
} // namespace

void installQtTranslations(QCoreApplication& application) {
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // "qt_ja" gathers the catalogues of every Qt module that has one.
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"),
                          QStringLiteral("_"), folder)) {
        log(QStringLiteral("Qt's Japanese texts not found in ") + folder);
        return;
    }
    // With the application as parent, the translator outlives this function once release hands it
    // over; on the failure path above, the unique_ptr deletes it instead.
    translator->setParent(&application);
    application.installTranslator(translator.release());
}

} // namespace velmio
