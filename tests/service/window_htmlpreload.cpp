// The HTML view readied before it is needed: not at start, but once the
// list first holds a mail or the mail menu opens, while 选择框2 "HTML读取" is
// ticked; never while it is not. The first mail opened then shows through
// the view made in the background.
#include "tests/service/WindowDriver.h"

#include <QMenu>

#include "app/HtmlViewHost.h"

namespace mailvane {
namespace {

class HtmlPreloadTest : public WindowTest {
 protected:
  HtmlViewPane* Pane() const { return window_->htmlView().pane(); }
  // The view still absent after the window has served its events a while.
  bool StaysUnloaded() {
    WaitUntil([] { return false; }, 500);
    return Pane() == nullptr;
  }
};

TEST_F(HtmlPreloadTest, ReadiedOnceTheListHoldsAMail) {
  OpenWindow();
  ASSERT_TRUE(WaitUntil([&] { return !Text("编辑框2").isEmpty(); }));
  ASSERT_TRUE(Find<QCheckBox>("选择框2")->isChecked());
  Refresh(0);  // an empty mailbox readies nothing
  EXPECT_TRUE(StaysUnloaded());

  service_->AddSampleMails(Text("编辑框1").toStdString());
  Refresh(3);
  ASSERT_TRUE(WaitUntil([&] { return Pane() != nullptr; }));
  EXPECT_FALSE(Find<QWidget>("超文本浏览框1")->isVisible());  // readied, not shown

  // The first mail shows through the view readied meanwhile.
  HtmlViewPane* readied = Pane();
  OpenMail(0);
  EXPECT_EQ(Pane(), readied);
  EXPECT_TRUE(Find<QWidget>("超文本浏览框1")->isVisible());
}

TEST_F(HtmlPreloadTest, ReadiedWhenTheMailMenuOpens) {
  OpenWindow();
  ASSERT_TRUE(WaitUntil([&] { return !Text("编辑框2").isEmpty(); }));
  emit Find<QWidget>("超级列表框1")->customContextMenuRequested({5, 5});
  EXPECT_TRUE(WaitUntil([&] { return Pane() != nullptr; }));
  for (QMenu* menu : window_->findChildren<QMenu*>()) menu->hide();
}

TEST_F(HtmlPreloadTest, NeverReadiedWhileHtmlReadingIsOff) {
  OpenWindow();
  ASSERT_TRUE(WaitUntil([&] { return !Text("编辑框2").isEmpty(); }));
  Refresh(0);  // the first mailbox is in place: 选择框2 runs at once
  Click("选择框2");
  ASSERT_FALSE(Find<QCheckBox>("选择框2")->isChecked());
  service_->AddSampleMails(Text("编辑框1").toStdString());
  Refresh(3);
  emit Find<QWidget>("超级列表框1")->customContextMenuRequested({5, 5});
  for (QMenu* menu : window_->findChildren<QMenu*>()) menu->hide();
  EXPECT_TRUE(StaysUnloaded());
}

}  // namespace
}  // namespace mailvane
