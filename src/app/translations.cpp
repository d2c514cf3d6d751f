#include "app/translations.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace trivane {

bool InstallPolishTranslations(QApplication& application) {
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  QLocale::setDefault(polish);
  // Owned by the application, so it stays installed for the program's life.
  auto* qtTexts = new QTranslator(&application);
  if (!qtTexts->load(polish, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete qtTexts;
    return false;
  }
  return QApplication::installTranslator(qtTexts);
}

}  // namespace trivane
