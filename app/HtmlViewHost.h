#pragma once
// Holds the place of the HTML view in the form and loads the view module the
// first time the view is needed.
#include <QString>
#include <memory>
#include <thread>

#include "app/HtmlViewPane.h"

class QObject;
class QWidget;

namespace mailvane {

class HtmlViewHost {
 public:
  explicit HtmlViewHost(QWidget* placeholder);
  ~HtmlViewHost();

  // Loads the module and creates the view inside the placeholder; false when
  // the module cannot be loaded (the placeholder then stays empty).
  bool EnsureLoaded();

  // Starts loading the module where nobody waits for it, for an HTML mail
  // that is likely to come: the library on a worker thread, then the view on
  // the window's thread. Does nothing once loaded or started. A view needed
  // before then is made at once, as EnsureLoaded always does.
  void Preload();

  // The document to show for the file at path. Its bytes are local text
  // (code page 936) whatever the markup declares, so they are converted to
  // UTF-8 and marked so. Any thread: a mail's megabytes take a while.
  static QByteArray DocumentFromFile(const QString& path);
  // Shows a document DocumentFromFile made.
  void ShowDocument(const QByteArray& document);

  HtmlViewPane* pane() const { return pane_.get(); }
  QWidget* placeholder() const { return placeholder_; }

  // Beside the executable, then the installed layout relative to the
  // program, then the build tree.
  static QString ModulePath();

 private:
  QWidget* placeholder_;
  std::unique_ptr<HtmlViewPane> pane_;
  bool triedLoading_ = false;
  std::unique_ptr<QObject> preloadContext_;  // where the worker's result is delivered
  std::thread preloader_;
};

}  // namespace mailvane
