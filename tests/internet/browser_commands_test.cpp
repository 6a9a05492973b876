// The browser link in the main window: Alt+W, the record popups' web page
// items and the capture buttons, over a real headless Chromium and over ways
// that find no browser.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include "internet/browser_link.h"
#include "internet/live_browser.h"
#include "internet/ui/browser_commands.h"
#include "mainwin/ui/editors/btn_edit.h"
#include "mainwin/ui/formated_button.h"
#include "mainwin/ui/main_window.h"
#include "mainwin/ui/record_commands.h"
#include "mainwin/ui/record_form.h"
#include "platform/browser/desktop_ways.h"
#include "shell/clock.h"
#include "shell/options.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"
#include "tables/database.h"
#include "tables/table_utils.h"

namespace quillary {
namespace {

// Form field numbers.
constexpr int kTitle = 1, kAddress = 2, kCategory1 = 3, kType = 7;
// Table positions.
constexpr int kTitlePos = 2, kAddressPos = 3, kTypePos = 8, kDatePos = 9;

// Runs the event loop five times so that posted events, and any events they post in turn, are
// handled before a check reads the window; one pass can leave follow-on work still queued.
void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Searches depth first through submenus and returns the first action whose text matches exactly,
// including any "&" mnemonic, or null when none matches; callers trigger the result at once, so
// the text must exist.
QAction* Item(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction* in = Item(a->menu(), text)) return in;
  }
  return nullptr;
}

// Each test gets its own temporary home with a record store, a three-record title database, a
// message sink that records what would be shown, and a fixed clock so that records written by a
// capture carry a known date.
class BrowserCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRecordStoreIn(home.path());
    Opt().ShowTips = 0;
    test::MakeTitleDatabase(test::Numbered(3));
  }
  // The window is released first. Then the ways pointer set in Open is cleared, since each test's
  // ways object is a local that is gone after the test. Last, the database is closed and reset for
  // the next test.
  void TearDown() override {
    if (win) {
      win->Teardown();
      win.reset();
    }
    browser::SetWays(nullptr);
    tables::CloseDatabase();
    tables::Db().Reset();
  }
  // The ways are installed before the window is built, so the window and the commands made here
  // use them. The commands are parented to the window, which therefore deletes them.
  void Open(browser::BrowserWays& ways) {
    browser::SetWays(&ways);
    win = std::make_unique<TForm3>();
    commands = new TBrowserCommands(*win, *win->RecordForm(), win.get());
    win->resize(900, 600);
    win->show();
    Pump();
    ASSERT_TRUE(win->DatabaseOpened());
  }
  QString Field(int n) { return win->RecordForm()->FieldText(n); }
  // Opens a fresh handle on data.dbf so the check sees what was written to disk rather than what
  // the form shows. The text is trimmed because dBase character fields are space-padded.
  QString Stored(uint64_t position, int pos) {
    dbase::Table t(tables::DbDir(), "data.dbf");
    t.Open();
    tables::GotoPosition(t, position);
    return QString::fromStdString(t.AsText(pos)).trimmed();
  }
  std::optional<dbase::Date> StoredDate(uint64_t position) {
    dbase::Table t(tables::DbDir(), "data.dbf");
    t.Open();
    tables::GotoPosition(t, position);
    return t.AsDate(kDatePos);
  }

  test::TempHome home;
  test::ScriptedMessages msgs;
  ScopedClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0))};
  std::unique_ptr<TForm3> win;
  TBrowserCommands* commands = nullptr;
};

TEST_F(BrowserCommandsTest, WithAHeadlessChromium) {
  QTemporaryDir pages, config;
  {
    QFile f(pages.filePath("a.html"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The title mixes UTF-8 bytes and an HTML entity, so a capture only matches the expected title
    // after decoding both.
    f.write("<html><head><meta charset=\"utf-8\"><title>Caf\xc3\xa9 &amp; Cr\xc3\xa8me</title></head></html>");
  }
  test::PageServer server(pages.path());
  ASSERT_GT(server.Port(), 0);
  test::HeadlessChromium chromium(server.Url("/a.html"));
  ASSERT_TRUE(chromium.WaitUntilListening());
  browser::DesktopWays ways({config.path(), config.path(), QString()}, nullptr, [&] { return chromium.Mine(); });
  const QString title = QString::fromUtf8("Café & Crème");
  // Polls every 50 ms for up to ten seconds until a capture reports the decoded title, so the
  // window opens only after Chromium has loaded the page.
  QDeadlineTimer t(10000);
  while (!t.hasExpired() && ways.CapturePage(false).page.title != title) QThread::msleep(50);
  Open(ways);

  // Alt+W: a new record with the page.
  QTest::keyClick(win.get(), Qt::Key_W, Qt::AltModifier);
  Pump();
  EXPECT_TRUE(win->NewRecordMode());
  EXPECT_EQ(Field(kTitle), title);
  EXPECT_EQ(Field(kAddress), server.Url("/a.html"));
  EXPECT_EQ(Field(kCategory1), "Unknown");
  EXPECT_EQ(Field(kType), "WWW");

  // "Into Current Record" on the shown record keeps a filled "Type:".
  QTest::mouseClick(win->RecordButton(0), Qt::LeftButton);
  Pump();
  win->RecordForm()->SetFieldText(kType, "Mine");
  Item(win->RecordCommands()->PrepareRecordButtonPopup(0), "Into Current Record")->trigger();
  Pump();
  EXPECT_EQ(Field(kTitle), title);
  EXPECT_EQ(Field(kType), "Mine");

  // ... and on a record not shown writes that record, dated today.
  Item(win->RecordCommands()->PrepareRecordButtonPopup(2), "Into Current Record")->trigger();
  Pump();
  // Position 2 is not the shown record, so these reads come from the table. Record 1 still holding
  // "T01" shows that only record 2 was written.
  EXPECT_EQ(Stored(2, kTitlePos), title);
  EXPECT_EQ(Stored(2, kAddressPos), server.Url("/a.html"));
  EXPECT_EQ(StoredDate(2), (dbase::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(14)}));
  EXPECT_EQ(Stored(1, kTitlePos), "T01");

  // "Go To Web Page" of a record with an address without its scheme.
  {
    // The address is written straight into the table without a scheme. The request for /b can
    // reach the local server only if a scheme is added.
    dbase::Table& d = tables::Db().Data;
    tables::GotoPosition(d, 1);
    d.Edit();
    d.SetText(kAddressPos, QString("127.0.0.1:%1/b").arg(server.Port()).toStdString());
    d.SetText(kTypePos, "WWW");
    d.Post();
  }
  Item(win->RecordCommands()->PrepareRecordButtonPopup(1), "&Go To Web Page")->trigger();
  EXPECT_TRUE(server.WaitForRequest("/b"));
  // The streamed text is built only when the check fails, that is when shown is non-empty, so
  // front() has an element.
  EXPECT_TRUE(msgs.shown.empty()) << msgs.shown.front().text.toStdString();
}

// Every capture returns an empty Capture and is counted, and every send fails.
struct NoBrowser final : browser::BrowserWays {
  int captures = 0;
  browser::Capture CapturePage(bool) override {
    ++captures;
    return {};
  }
  bool Send(const QString&) override { return false; }
};

TEST_F(BrowserCommandsTest, NoBrowserLeavesTheEditorsAlone) {
  NoBrowser ways;
  Open(ways);
  QTest::mouseClick(win->RecordButton(0), Qt::LeftButton);
  Pump();
  const QString before = Field(kTitle);
  auto* button = qobject_cast<TMyBtnEdit*>(win->RecordForm()->Editor(kTitle));
  ASSERT_TRUE(button);
  button->ClickButton();
  Pump();
  EXPECT_EQ(ways.captures, 1);
  EXPECT_EQ(Field(kTitle), before);
  Item(win->RecordCommands()->PrepareRecordFormPopup(), "&Go To Web Page")->trigger();
  Pump();
  // One message comes from the failed capture behind the title button and one from the failed send
  // of "Go To Web Page"; both carry the same text and help topic.
  ASSERT_EQ(msgs.shown.size(), 2u);
  for (const auto& m : msgs.shown) {
    EXPECT_EQ(m.text, browser_text::kNotFound);
    EXPECT_EQ(m.helpTopic, 113);
  }
}

TEST_F(BrowserCommandsTest, CaptureCommandsFollowTheReadOnlyState) {
  NoBrowser ways;
  // With this access level the capture items and B_RCapture are expected disabled while going to a
  // page stays enabled. Alt+W must not even attempt a capture.
  Opt().AccessLevel = 2;
  Open(ways);
  EXPECT_FALSE(win->Command("B_RCapture")->isEnabled());
  EXPECT_TRUE(win->Command("B_RGo")->isEnabled());
  QMenu* popup = win->RecordCommands()->PrepareRecordButtonPopup(0);
  EXPECT_FALSE(Item(popup, "Into New Record")->isEnabled());
  EXPECT_FALSE(Item(popup, "Into Current Record")->isEnabled());
  EXPECT_TRUE(Item(popup, "&Go To Web Page")->isEnabled());
  QTest::keyClick(win.get(), Qt::Key_W, Qt::AltModifier);
  Pump();
  EXPECT_EQ(ways.captures, 0);
}

}  // namespace
}  // namespace quillary
