#include "app/Translation.h"

#include <QCoreApplication>
#include <QTranslator>
#include <cstdlib>

namespace mailvane {

namespace {

constexpr char kTranslatorName[] = "mailvaneTranslator";

// "zh_CN.UTF-8@stroke" -> "zh_CN": the part before the codeset and modifier.
std::string_view LanguageAndTerritory(std::string_view locale) {
  return locale.substr(0, locale.find_first_of(".@"));
}

}  // namespace

std::string MessagesLocale() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

bool KeepsSourceTexts(std::string_view locale) {
  const std::string_view name = LanguageAndTerritory(locale);
  if (name.empty() || name == "C" || name == "POSIX") return true;
  return name == "zh" || name.substr(0, 3) == "zh_";
}

void InstallTranslation(QCoreApplication& app) {
  // Deleting a translator takes it out of the application.
  delete app.findChild<QTranslator*>(QLatin1String(kTranslatorName), Qt::FindDirectChildrenOnly);
  if (KeepsSourceTexts(MessagesLocale())) return;
  auto* translator = new QTranslator(&app);
  translator->setObjectName(QLatin1String(kTranslatorName));
  // Built from translations/mailvane_en.ts into the program's resources.
  if (translator->load(QStringLiteral(":/i18n/mailvane_en.qm"))) app.installTranslator(translator);
  else delete translator;
}

}  // namespace mailvane
