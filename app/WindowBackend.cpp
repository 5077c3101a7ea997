#include "app/WindowBackend.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPixmap>
#include <QWidget>
#include <optional>
#include <utility>

#include "app/HtmlViewHost.h"
#include "app/MailListModel.h"
#include "app/TextBoxFiller.h"
#include "text/CodePage.h"
#include "text/MarkerSearch.h"

namespace mailvane {

namespace {

QString FromLocal(const std::string& text) { return QString::fromUtf8(LocalToUtf8(text)); }

std::string ToLocal(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return Utf8ToLocal(std::string_view(utf8.constData(), utf8.size()));
}

// The service writes a few fixed words of its own as local text: the time
// labels' prefixes and the texts of two message boxes. They are translated
// here, at the window's edge, so that service/ stays free of Qt; any other
// text (a reply's answer, mail data) is shown as it stands.
QString TranslatedTimeCaption(std::string_view control, const QString& value) {
  const char* prefix = control == "标签10"   ? QT_TRANSLATE_NOOP("Mailvane", "开始时间：")
                       : control == "标签11" ? QT_TRANSLATE_NOOP("Mailvane", "结束时间：")
                                             : nullptr;
  const QString source = prefix ? QString::fromUtf8(prefix) : QString();
  if (!prefix || !value.startsWith(source)) return value;
  return QCoreApplication::translate("Mailvane", prefix) + value.mid(source.size());
}

// Only the exact fixed pairs (text, title) the service shows; its notice
// title alone is fixed too, whatever answer it carries.
std::pair<QString, QString> TranslatedMessage(const QString& text, const QString& title) {
  static const char* const kFixed[][2] = {
      {QT_TRANSLATE_NOOP("Mailvane", "请输入验证码！"), QT_TRANSLATE_NOOP("Mailvane", "提示信息")},
      {QT_TRANSLATE_NOOP("Mailvane", "错误提示"), QT_TRANSLATE_NOOP("Mailvane", "邮件删除失败！")},
  };
  for (const auto& fixed : kFixed)
    if (text == QString::fromUtf8(fixed[0]) && title == QString::fromUtf8(fixed[1]))
      return {QCoreApplication::translate("Mailvane", fixed[0]),
              QCoreApplication::translate("Mailvane", fixed[1])};
  if (title == QString::fromUtf8(kFixed[0][1]))
    return {text, QCoreApplication::translate("Mailvane", kFixed[0][1])};
  return {text, title};
}

// Qt lays out an unbroken line in time that grows faster than its length
// (a 1 MB cookie text froze the window for half a minute), and a label
// needs no megabyte: such texts are cut where they are shown. The whole
// text stays with the control and is what ReadText gives while the control
// still shows the cut one.
constexpr qsizetype kLongestCaption = 1024;       // labels and group titles
constexpr qsizetype kLongestUnbrokenText = 4096;  // a text box's text without a blank
constexpr const char* kWholeTextProperty = "mailvaneWholeText";
constexpr const char* kShownTextProperty = "mailvaneShownText";

bool IsCut(const QWidget* widget, const QString& value) {
  if (qobject_cast<const QLabel*>(widget) || qobject_cast<const QGroupBox*>(widget))
    return value.size() > kLongestCaption;
  if (value.size() <= kLongestUnbrokenText) return false;
  if (qobject_cast<const QLineEdit*>(widget)) return true;
  return qobject_cast<const QPlainTextEdit*>(widget) &&
         std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c.isSpace(); });
}

// The text to show for text (value is text converted); the whole text is
// kept when it is cut.
QString ShownText(QWidget* widget, const std::string& text, QString value) {
  if (!IsCut(widget, value)) {
    widget->setProperty(kWholeTextProperty, QVariant());
    widget->setProperty(kShownTextProperty, QVariant());
    return value;
  }
  const bool caption = qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget);
  value.truncate(caption ? kLongestCaption : kLongestUnbrokenText);
  value.append(QChar(0x2026));  // …
  widget->setProperty(kWholeTextProperty, QByteArray::fromStdString(text));
  widget->setProperty(kShownTextProperty, value);
  return value;
}

// Local text cut to at most limit characters, "…" after a cut.
void CutLocalText(std::string& text, qsizetype limit) {
  if (text.size() <= static_cast<size_t>(limit)) return;
  size_t end = 0;
  for (qsizetype characters = 0; characters < limit && end < text.size(); ++characters)
    end += CharLength(static_cast<unsigned char>(text[end]));
  if (end >= text.size()) return;
  text.resize(end);
  text += Utf8ToLocal("\u2026");
}

// shown, the control's text now, as local text: the kept whole text while
// the control still shows what WriteText cut.
std::string WholeText(const QWidget* widget, const QString& shown) {
  const QVariant whole = widget->property(kWholeTextProperty);
  if (whole.isValid() && widget->property(kShownTextProperty).toString() == shown)
    return whole.toByteArray().toStdString();
  return ToLocal(shown);
}

}  // namespace

std::shared_ptr<WindowBackend> WindowBackend::Create(QWidget* window, HtmlViewHost* htmlView) {
  return std::shared_ptr<WindowBackend>(new WindowBackend(window, htmlView));
}

WindowBackend::WindowBackend(QWidget* window, HtmlViewHost* htmlView)
    : window_(window),
      htmlView_(htmlView),
      windowThread_(window->thread()),
      context_(new QObject(window)) {}

void WindowBackend::Close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  answered_.notify_all();
}

bool WindowBackend::IsClosed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

QWidget* WindowBackend::Control(std::string_view name) const {
  if (!OnWindowThread())
    qFatal("mailvane: control %.*s touched outside the window's thread",
           static_cast<int>(name.size()), name.data());
  return window_->findChild<QWidget*>(
      QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

QAbstractItemView* WindowBackend::ListView(std::string_view name) const {
  return qobject_cast<QAbstractItemView*>(Control(name));
}

MailListModel* WindowBackend::List(std::string_view name) const {
  QAbstractItemView* view = ListView(name);
  return view ? dynamic_cast<MailListModel*>(view->model()) : nullptr;
}

bool WindowBackend::RunOnWindowThread(const std::function<void()>& task) {
  return Read<bool>(false, [&task] {
    task();
    return true;
  });
}

void WindowBackend::PostToWindowThread(std::function<void()> task) { Write(std::move(task)); }

template <class Result>
Result WindowBackend::Read(Result fallback, std::function<Result()> read) {
  if (OnWindowThread()) return IsClosed() ? fallback : read();
  struct Answer {
    bool done = false;
    Result value;
  };
  auto answer = std::make_shared<Answer>(Answer{false, fallback});
  std::unique_lock lock(mutex_);
  if (closed_) return fallback;
  // The caller waits below, so read may refer to the caller's locals.
  QMetaObject::invokeMethod(
      context_,
      [self = shared_from_this(), answer, &read] {
        std::optional<Result> value;
        if (!self->IsClosed()) value = read();
        std::lock_guard answerLock(self->mutex_);
        if (answer->done) return;
        if (value && !self->closed_) answer->value = std::move(*value);
        answer->done = true;
        self->answered_.notify_all();
      },
      Qt::QueuedConnection);
  answered_.wait(lock, [&] { return answer->done || closed_; });
  if (!answer->done) {
    // Closed while waiting: the task must not run any more, it would refer
    // to this finished call.
    answer->done = true;
    return fallback;
  }
  return answer->value;
}

void WindowBackend::Write(std::function<void()> write) {
  if (OnWindowThread()) {
    if (!IsClosed()) write();
    return;
  }
  std::lock_guard lock(mutex_);
  if (closed_) return;
  QMetaObject::invokeMethod(
      context_,
      [self = shared_from_this(), write = std::move(write)] {
        if (!self->IsClosed()) write();
      },
      Qt::QueuedConnection);
}

std::string WindowBackend::ReadText(std::string_view control) {
  return Read<std::string>({}, [this, name = std::string(control)]() -> std::string {
    QWidget* widget = Control(name);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return WholeText(edit, edit->text());
    if (auto* combo = qobject_cast<QComboBox*>(widget)) return ToLocal(combo->currentText());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) {
      TextBoxFiller::Complete(edit);
      return WholeText(edit, edit->toPlainText());
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return WholeText(group, group->title());
    if (auto* label = qobject_cast<QLabel*>(widget)) return WholeText(label, label->text());
    return {};
  });
}

void WindowBackend::WriteText(std::string_view control, const std::string& text) {
  // Converted on the caller's thread: a mail's megabytes take a while.
  Write([this, name = std::string(control), text, converted = FromLocal(text)] {
    QWidget* widget = Control(name);
    if (!widget) return;
    const QString value = ShownText(widget, text, converted);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) edit->setText(value);
    // Only the text: the selected item stays as it was.
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) combo->setEditText(value);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget)) TextBoxFiller::Show(edit, value);
    else if (auto* group = qobject_cast<QGroupBox*>(widget)) group->setTitle(value);
    else if (auto* label = qobject_cast<QLabel*>(widget))
      label->setText(TranslatedTimeCaption(name, value));
  });
}

void WindowBackend::WriteSelectedItem(std::string_view control, int index) {
  Write([this, name = std::string(control), index] {
    auto* combo = qobject_cast<QComboBox*>(Control(name));
    if (combo && index >= 0 && index < combo->count()) combo->setCurrentIndex(index);
  });
}

bool WindowBackend::ReadTicked(std::string_view control) {
  return Read<bool>(false, [this, name = std::string(control)] {
    auto* box = qobject_cast<QCheckBox*>(Control(name));
    return box && box->isChecked();
  });
}

void WindowBackend::WriteVisible(std::string_view control, bool visible) {
  Write([this, name = std::string(control), visible] {
    QWidget* widget = Control(name);
    if (!widget) return;
    if (widget == htmlView_->placeholder() && visible) {
      htmlView_->EnsureLoaded();
      widget->raise();
    }
    widget->setVisible(visible);
  });
}

void WindowBackend::WritePicture(std::string_view control, const Bytes& image) {
  Write([this, name = std::string(control), image] {
    auto* picture = qobject_cast<QLabel*>(Control(name));
    if (!picture) return;
    QPixmap pixmap;
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(image.data()),
                            static_cast<uint>(image.size())))
      picture->setPixmap(pixmap);
    else
      picture->clear();
  });
}

void WindowBackend::WriteAddress(std::string_view control, const std::string& path) {
  // Read and converted on the caller's thread, as WriteText converts.
  Write([this, name = std::string(control),
         document = HtmlViewHost::DocumentFromFile(QFile::decodeName(QByteArray::fromStdString(path)))] {
    if (Control(name) == htmlView_->placeholder()) htmlView_->ShowDocument(document);
  });
}

int WindowBackend::SelectedRow(std::string_view list) {
  return Read<int>(-1, [this, name = std::string(list)] {
    QAbstractItemView* view = ListView(name);
    if (!view || !view->selectionModel()) return -1;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
  });
}

void WindowBackend::DeleteAllRows(std::string_view list) {
  Write([this, name = std::string(list)] {
    if (MailListModel* model = List(name)) model->DeleteAllRows();
  });
}

void WindowBackend::ReplaceRows(std::string_view list, std::vector<MailRow> rows,
                                std::vector<MailFacts> facts) {
  // A row needs no megabyte either: cut here, off the window's thread. The
  // MID stays whole, it names the mail; the reader shows a mail's texts whole.
  for (MailRow& row : rows)
    for (size_t column = 0; column + 1 < row.size(); ++column) CutLocalText(row[column], kLongestCaption);
  for (MailFacts& fact : facts) CutLocalText(fact.subject, kLongestCaption);
  auto shared = std::make_shared<std::pair<std::vector<MailRow>, std::vector<MailFacts>>>(
      std::move(rows), std::move(facts));
  Write([this, name = std::string(list), shared] {
    if (MailListModel* model = List(name))
      model->ReplaceRows(std::move(shared->first), std::move(shared->second));
  });
}

std::string WindowBackend::CellText(std::string_view list, int row, int column) {
  return Read<std::string>({}, [this, name = std::string(list), row, column] {
    MailListModel* model = List(name);
    return model ? model->CellText(row, column) : std::string();
  });
}

int WindowBackend::RowCount(std::string_view list) {
  return Read<int>(0, [this, name = std::string(list)] {
    MailListModel* model = List(name);
    return model ? model->rowCount() : 0;
  });
}

int WindowBackend::FindRow(std::string_view list, int column, const std::string& text) {
  return Read<int>(-1, [this, name = std::string(list), column, &text] {
    MailListModel* model = List(name);
    return model ? model->FindRow(column, text) : -1;
  });
}

void WindowBackend::DeleteRow(std::string_view list, int row) {
  Write([this, name = std::string(list), row] {
    if (MailListModel* model = List(name)) model->DeleteRow(row);
  });
}

void WindowBackend::ShowMessage(const std::string& text, const std::string& title) {
  Write([this, text, title] {
    const auto [shownText, shownTitle] = TranslatedMessage(FromLocal(text), FromLocal(title));
    auto* box = new QMessageBox(QMessageBox::NoIcon, shownTitle, shownText, QMessageBox::Ok, window_);
    box->setTextFormat(Qt::PlainText);  // an answer's markup is shown, never rendered
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
  });
}

}  // namespace mailvane
