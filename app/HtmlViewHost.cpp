#include "app/HtmlViewHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QObject>
#include <QVBoxLayout>
#include <QWidget>
#include <QtGlobal>

#include "service/MailDocument.h"
#include "text/CodePage.h"

namespace mailvane {

namespace {

constexpr const char* kModuleFileName = "mailvane_htmlview.so";

CreateHtmlViewPaneFunction ResolveFactory() {
  static CreateHtmlViewPaneFunction factory = [] {
    const QString path = HtmlViewHost::ModulePath();
    if (path.isEmpty()) {
      qWarning("mailvane: the HTML view module %s was not found", kModuleFileName);
      return CreateHtmlViewPaneFunction{};
    }
    // Never unloaded: the web engine does not survive being unloaded.
    auto* library = new QLibrary(path);
    auto function =
        reinterpret_cast<CreateHtmlViewPaneFunction>(library->resolve(kCreateHtmlViewPaneSymbol));
    if (!function) qWarning("mailvane: %s", qPrintable(library->errorString()));
    return function;
  }();
  return factory;
}

}  // namespace

HtmlViewHost::HtmlViewHost(QWidget* placeholder) : placeholder_(placeholder) {}

HtmlViewHost::~HtmlViewHost() {
  if (preloader_.joinable()) preloader_.join();
}

// Beside the executable (a program copied with its module), then the
// installed layout relative to the program wherever the tree was moved, then
// the build tree for the programs that run from it.
QString HtmlViewHost::ModulePath() {
  const QString programDirectory = QCoreApplication::applicationDirPath();
  const QString beside = programDirectory + QLatin1Char('/') + QLatin1String(kModuleFileName);
  if (QFileInfo::exists(beside)) return beside;
#ifdef MAILVANE_HTMLVIEW_RELATIVE_DIR
  const QString installed = QDir::cleanPath(programDirectory + QLatin1Char('/') +
                                            QLatin1String(MAILVANE_HTMLVIEW_RELATIVE_DIR) +
                                            QLatin1Char('/') + QLatin1String(kModuleFileName));
  if (QFileInfo::exists(installed)) return installed;
#endif
#ifdef MAILVANE_HTMLVIEW_BUILD_PATH
  const QString built = QString::fromUtf8(MAILVANE_HTMLVIEW_BUILD_PATH);
  if (QFileInfo::exists(built)) return built;
#endif
  return {};
}

bool HtmlViewHost::EnsureLoaded() {
  if (pane_) return true;
  if (triedLoading_) return false;
  triedLoading_ = true;
  CreateHtmlViewPaneFunction create = ResolveFactory();
  if (!create) return false;
  pane_.reset(create(placeholder_));
  if (!pane_) return false;
  auto* layout = new QVBoxLayout(placeholder_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pane_->Widget());
  return true;
}

void HtmlViewHost::Preload() {
  if (pane_ || triedLoading_ || preloadContext_) return;
  preloadContext_ = std::make_unique<QObject>();
  QObject* context = preloadContext_.get();
  // The library and the web engine's own libraries are mapped and relocated
  // here; the static factory makes a window that needs the view meanwhile
  // wait for this load rather than start another.
  preloader_ = std::thread([this, context] {
    ResolveFactory();
    QMetaObject::invokeMethod(context, [this] { EnsureLoaded(); }, Qt::QueuedConnection);
  });
}

QByteArray HtmlViewHost::DocumentFromFile(const QString& path) {
  QByteArray local;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) local = file.readAll();
  // The file keeps the content as the service gave it; plain text is shown
  // as text, never read as markup.
  const std::string utf8 =
      LocalToUtf8(MailDocument(std::string_view(local.constData(), local.size())));
  // A byte-order mark outranks any charset the mail's markup declares.
  QByteArray document("\xEF\xBB\xBF");
  document.append(utf8.data(), static_cast<qsizetype>(utf8.size()));
  return document;
}

void HtmlViewHost::ShowDocument(const QByteArray& document) {
  if (EnsureLoaded()) pane_->ShowDocument(document);
}

}  // namespace mailvane
