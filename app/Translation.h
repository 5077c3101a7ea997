#pragma once
// The window's language. Its texts are written in Chinese, the source texts
// of Qt's translation system; an English translation is built into the
// program. The locale the process starts with decides: Chinese for zh_* and
// for the C and POSIX locales (the texts as they always were), English for
// every other one.
#include <string>
#include <string_view>

class QCoreApplication;

namespace mailvane {

// The locale that names the language of messages, as POSIX orders the
// variables: LC_ALL, then LC_MESSAGES, then LANG; the first one set and not
// empty. Empty when none is.
std::string MessagesLocale();

// Whether locale (e.g. "zh_CN.UTF-8", "C.UTF-8", "" for none) keeps the
// Chinese source texts.
bool KeepsSourceTexts(std::string_view locale);

// Installs the English translation into app unless MessagesLocale() keeps the
// source texts. Call it once the application exists and before any window is
// made; a second call replaces what the first one installed.
void InstallTranslation(QCoreApplication& app);

}  // namespace mailvane
