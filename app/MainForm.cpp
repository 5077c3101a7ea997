/*
 * Creates the main window's widgets at fixed pixel positions, each under its object name, and
 * holds pointers to them. There are three areas: the mailbox controls and the mail list; the
 * reader panel, placed over them and hidden; and the send panel, at x 704 outside the window,
 * hidden and without handlers. Each widget is created with a parent that owns it, so MainForm
 * itself deletes nothing. The list view shows a MailListModel owned by the window, through a
 * header that measures its sections in its regular font. Captions are translated when the widgets
 * are made.
 */
#include "app/MainForm.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

#include "app/MailListModel.h"
#include "text/CodePage.h"

namespace mailvane {

namespace {

// The Make* helpers take captions marked with QT_TRANSLATE_NOOP, so lupdate
// finds them where they stand; without a translation the Chinese source text
// is shown.
QString Caption(const char* text) { return QCoreApplication::translate("Mailvane", text); }

template <class Widget>
Widget* Place(Widget* widget, const char* name, int x, int y, int width, int height) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(x, y, width, height);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int x, int y, int w,
                  int h) {
  auto* label = Place(new QLabel(parent), name, x, y, w, h);
  label->setTextFormat(Qt::PlainText);  // mail texts are shown as they stand
  label->setText(Caption(text));
  return label;
}

QLabel* MakePicture(QWidget* parent, const char* name, int x, int y, int w, int h) {
  // Top-left alignment keeps a picture smaller than its label at the corner rather than centred.
  auto* picture = Place(new QLabel(parent), name, x, y, w, h);
  picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return picture;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w, int h) {
  return Place(new QLineEdit(parent), name, x, y, w, h);
}

QPlainTextEdit* MakeMultiLineEdit(QWidget* parent, const char* name, int x, int y, int w, int h) {
  auto* edit = Place(new QPlainTextEdit(parent), name, x, y, w, h);
  // With the scroll bar always present, the text area keeps one width whether or not the content
  // overflows.
  edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int x, int y, int w,
                        int h) {
  auto* button = Place(new QPushButton(Caption(text), parent), name, x, y, w, h);
  // Not auto-default, so the button is not made the default button when it takes focus.
  button->setAutoDefault(false);
  return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const char* text, bool ticked, int x,
                        int y, int w, int h) {
  auto* box = Place(new QCheckBox(Caption(text), parent), name, x, y, w, h);
  box->setChecked(ticked);
  return box;
}

// Measures its sections in the font it draws them with. QHeaderView
// measures in bold, for a highlighted section, which this list never shows;
// that loaded a second CJK face (about 5 MB and 2.5 ms) before the first
// paint.
class MailListHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  QSize sectionSizeFromContents(int logicalIndex) const override {
    // Fills the style option as for painting this section, but with the header's own fontMetrics,
    // so the style measures the text in the regular face.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    // The text is the model's header text, i.e. the translated column title.
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    option.fontMetrics = fontMetrics();
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
  }
};

QTreeView* MakeMailList(QWidget* parent, MailListModel* model) {
  auto* view = Place(new QTreeView(parent), "超级列表框1", 8, 158, 568, 184);
  // The custom header replaces the default one before the model is set; the view owns it as its
  // parent.
  view->setHeader(new MailListHeader(Qt::Horizontal, view));
  view->setModel(model);
  view->setRootIsDecorated(false);
  view->setItemsExpandable(false);
  view->setUniformRowHeights(true);  // keeps ten thousand rows cheap
  view->setAllColumnsShowFocus(true);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The view shows no menu itself; it emits customContextMenuRequested for a handler to act on.
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  view->setSortingEnabled(false);
  QHeaderView* header = view->header();
  // Section widths stay fixed: 40+120+150+150+88 = 548 of the view's 568 pixels, and since the
  // last section does not stretch, the rest stays blank.
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  // Header clicks do nothing, in keeping with sorting being off.
  header->setSectionsClickable(false);
  for (int column = 0; column < MailListModel::kColumns; ++column)
    header->resizeSection(column, MailListModel::ColumnWidth(column));
  return view;
}

}  // namespace

QPixmap ClosePicture() {
  // Drawn at 48×48 and given a device pixel ratio of 3.0, so it covers 16×16 logical pixels, the
  // width of the picture labels, and keeps its detail on dense screens.
  QImage image(48, 48, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0xBF, 0xBF, 0xBF), 6, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(8, 8, 40, 40);
  painter.drawLine(40, 8, 8, 40);
  painter.end();
  QPixmap pixmap = QPixmap::fromImage(image);
  pixmap.setDevicePixelRatio(3.0);
  return pixmap;
}

MainForm::MainForm(QWidget* w, const std::array<std::string, 2>& mailDomains) {
  const QPixmap closePicture = ClosePicture();  // drawn once for both panels
  编辑框1 = MakeEdit(w, "编辑框1", 16, 6, 192, 24);
  标签1 = MakeLabel(w, "标签1", "@", 208, 0, 16, 24);
  组合框1 = Place(new QComboBox(w), "组合框1", 218, 6, 230, 20);
  组合框1->setEditable(true);
  // The box is editable without inserting items: a typed domain is used as text and is never added
  // to the list.
  组合框1->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& domain : mailDomains)
    组合框1->addItem(QString::fromUtf8(LocalToUtf8(domain)));
  组合框1->setCurrentIndex(0);
  编辑框2 = MakeMultiLineEdit(w, "编辑框2", 16, 38, 432, 90);
  按钮4 = MakeButton(w, "按钮4", QT_TRANSLATE_NOOP("Mailvane", "复制邮箱"), 464, 4, 96, 32);
  按钮1 = MakeButton(w, "按钮1", QT_TRANSLATE_NOOP("Mailvane", "更换邮箱"), 464, 47, 96, 32);
  按钮2 = MakeButton(w, "按钮2", QT_TRANSLATE_NOOP("Mailvane", "刷新邮箱"), 464, 91, 96, 32);
  选择框1 = MakeCheckBox(w, "选择框1", QT_TRANSLATE_NOOP("Mailvane", "自动刷新邮箱"), false, 464, 130, 96, 24);
  标签10 = MakeLabel(w, "标签10", QT_TRANSLATE_NOOP("Mailvane", "开始时间："), 8, 136, 216, 16);
  标签11 = MakeLabel(w, "标签11", QT_TRANSLATE_NOOP("Mailvane", "结束时间："), 230, 136, 216, 16);
  mailList = new MailListModel(w);
  超级列表框1 = MakeMailList(w, mailList);

  // The reader panel lies over the whole client area, the list included.
  分组框1 = Place(new QGroupBox(w), "分组框1", 8, 4, 568, 354);
  QGroupBox* r = 分组框1;
  r->setAutoFillBackground(true);  // hides the controls beneath it
  标签2 = MakeLabel(r, "标签2", QT_TRANSLATE_NOOP("Mailvane", "发件人："), 8, 17, 456, 24);
  // The caption labels are 456 wide, and each value label created after one lies in front of it
  // from x 56 on.
  标签_发件人 = MakeLabel(r, "标签_发件人", "", 56, 17, 380, 24);
  标签3 = MakeLabel(r, "标签3", QT_TRANSLATE_NOOP("Mailvane", "收件人："), 8, 49, 456, 24);
  标签_收件人 = MakeLabel(r, "标签_收件人", "", 56, 49, 380, 24);
  标签4 = MakeLabel(r, "标签4", QT_TRANSLATE_NOOP("Mailvane", "收到时间："), 8, 81, 320, 24);
  标签_收到时间 = MakeLabel(r, "标签_收到时间", "", 66, 81, 222, 24);
  选择框2 = MakeCheckBox(r, "选择框2", QT_TRANSLATE_NOOP("Mailvane", "HTML读取"), true, 464, 8, 80, 24);
  图片框1 = MakePicture(r, "图片框1", 544, 8, 16, 24);
  图片框1->setPixmap(closePicture);
  // The pointing cursor marks the close picture as something to click.
  图片框1->setCursor(Qt::PointingHandCursor);
  按钮3 = MakeButton(r, "按钮3", QT_TRANSLATE_NOOP("Mailvane", "回复"), 480, 36, 72, 40);
  图片框_yzm = MakePicture(r, "图片框_yzm", 305, 74, 120, 35);
  标签9 = MakeLabel(r, "标签9", QT_TRANSLATE_NOOP("Mailvane", "验证码："), 427, 82, 48, 24);
  编辑框_验证码 = MakeEdit(r, "编辑框_验证码", 480, 82, 51, 24);
  编辑框_内容 = MakeMultiLineEdit(r, "编辑框_内容", 8, 113, 552, 232);
  // Created after the text box, so it lies in front of it when shown.
  超文本浏览框1 = Place(new QWidget(r), "超文本浏览框1", 8, 113, 552, 232);
  // The placeholder for the HTML view starts hidden, so the plain text box is what shows at first.
  超文本浏览框1->hide();
  // The reader panel starts hidden, so the mailbox controls and the list show first.
  分组框1->hide();

  // The send panel: outside the window, never shown, no handlers.
  分组框2 = Place(new QGroupBox(QCoreApplication::translate("Mailvane", "发送邮件"), w), "分组框2",
                 704, 0, 568, 354);
  QGroupBox* s = 分组框2;
  标签6 = MakeLabel(s, "标签6", QT_TRANSLATE_NOOP("Mailvane", "发件人："), 13, 16, 48, 24);
  编辑框_发件人 = MakeEdit(s, "编辑框_发件人", 61, 16, 408, 24);
  // The sender field cannot be edited.
  编辑框_发件人->setReadOnly(true);
  标签5 = MakeLabel(s, "标签5", QT_TRANSLATE_NOOP("Mailvane", "收件人："), 13, 48, 48, 24);
  编辑框_收件人 = MakeEdit(s, "编辑框_收件人", 61, 48, 408, 24);
  标签7 = MakeLabel(s, "标签7", QT_TRANSLATE_NOOP("Mailvane", "标  题："), 13, 80, 48, 24);
  编辑框_标题 = MakeEdit(s, "编辑框_标题", 61, 80, 187, 24);
  图片框_yzm11 = MakePicture(s, "图片框_yzm11", 262, 72, 120, 35);
  标签8 = MakeLabel(s, "标签8", QT_TRANSLATE_NOOP("Mailvane", "验证码："), 384, 80, 48, 24);
  编辑框_验证码2 = MakeEdit(s, "编辑框_验证码2", 437, 80, 51, 24);
  按钮5 = MakeButton(s, "按钮5", QT_TRANSLATE_NOOP("Mailvane", "发送"), 480, 32, 64, 40);
  图片框2 = MakePicture(s, "图片框2", 544, 8, 16, 24);
  图片框2->setPixmap(closePicture);
  编辑框_发送内容 = MakeMultiLineEdit(s, "编辑框_发送内容", 13, 112, 552, 232);
  编辑框_发送内容->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The send text does not wrap: long lines scroll sideways, with the horizontal scroll bar always
  // present.
  编辑框_发送内容->setLineWrapMode(QPlainTextEdit::NoWrap);
  分组框2->hide();

  // A menu owned by the window holding the two mail actions. Their object names let other code
  // find them by name.
  菜单 = new QMenu(QCoreApplication::translate("Mailvane", "菜单"), w);
  菜单->setObjectName(QString::fromUtf8("菜单"));
  查看邮件 = 菜单->addAction(QCoreApplication::translate("Mailvane", "查看邮件"));
  查看邮件->setObjectName(QString::fromUtf8("查看邮件"));
  删除邮件 = 菜单->addAction(QCoreApplication::translate("Mailvane", "删除邮件"));
  删除邮件->setObjectName(QString::fromUtf8("删除邮件"));
}

}  // namespace mailvane
