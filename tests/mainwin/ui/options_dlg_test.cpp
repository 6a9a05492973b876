// "Options" on the main window, driven by clicks and keys: what "&Close"
// stores in the option files and puts into effect on the window, what Esc
// leaves alone, and the pages a user who is not the supervisor may see.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHelpEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include "mainwin/color_scheme.h"
#include "mainwin/ui/color_grid.h"
#include "mainwin/ui/editors/editor_support.h"
#include "mainwin/ui/letter_tabs.h"
#include "mainwin/ui/main_window.h"
#include "mainwin/ui/options_commands.h"
#include "mainwin/ui/options_dlg.h"
#include "shell/modem_list.h"
#include "shell/options.h"
#include "shell/templates.h"
#include "shell/ui/window_file.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"
#include "tables/database.h"

namespace quillary {
namespace {

// Runs five rounds of event processing, because one round can post further events, such as a
// relayout or a queued slot, that only a later round handles; the checks after each call expect
// those chains to have settled.
void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Reads a signed 16-bit little-endian number at byte offset at: low byte first, high byte shifted
// left by 8, then narrowed to int16_t, so bytes 0x02 0x00 read as 2 and 0xFF 0xFF as -1. The
// caller keeps at + 1 inside the array.
int I16(const QByteArray& b, int at) { return int16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }

// Each test gets its own temporary home for the record store and option files, the default colour
// scheme, scripted messages and a beep counter; the main window exists only after a test calls
// Open.
class OptionsDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRecordStoreIn(home.path());
    Opt().ShowTips = 0;
    SetScheme(ColorScheme());
    SetBeepHook([this] { ++beeps; });
  }
  void TearDown() override {
    // The hooks are cleared first, since the beep hook captures this fixture and must not outlive
    // it.
    SetBeepHook({});
    SetModemListOpener({});
    // A test that never called Open has no window; otherwise Teardown runs while the window still
    // exists, and the database is reset only after the window is gone.
    if (win) {
      win->Teardown();
      win.reset();
    }
    tables::Db().Reset();
    SetScheme(ColorScheme());
  }
  void Open() {
    test::MakeTitleDatabase(test::Numbered(3));
    win = std::make_unique<TForm3>();
    win->resize(900, 640);
    win->show();
    Pump();
    ASSERT_TRUE(win->DatabaseOpened());
  }
  // Runs "Options" by Ctrl+O with `script` acting in the dialog.
  void RunOptions(const std::function<void(TOptionsDlg&)>& script) {
    // ran is set only inside the hook, so the assertion at the end proves that Ctrl+O reached the
    // Options command.
    bool ran = false;
    // The dialog is shown modelessly instead of in its own loop; the script acts on it, and
    // d.result() is handed back so the window reacts to Close or Esc as after a modal run.
    win->Options()->execDialog = [&](TOptionsDlg& d) {
      ran = true;
      d.show();
      Pump();
      script(d);
      Pump();
      return d.result();
    };
    win->activateWindow();
    QTest::keyClick(win.get(), Qt::Key_O, Qt::ControlModifier);
    Pump();
    ASSERT_TRUE(ran);
  }
  // Selects by clicking, so the group's own signals run as for a user; item is the button's id in
  // the group, the same number the tests compare with checkedId.
  static void Choose(TOptionsDlg& d, const QString& group, int item) {
    QButtonGroup* g = d.Group(group);
    ASSERT_TRUE(g) << group.toStdString();
    g->button(item)->click();
  }
  static void CloseBtn(TOptionsDlg& d) { QTest::mouseClick(d.CloseBtn(), Qt::LeftButton); }

  test::TempHome home;
  test::ScriptedMessages msgs;
  std::unique_ptr<TForm3> win;
  int beeps = 0;
};

TEST_F(OptionsDlgTest, EveryGroupAndCheckBoxThroughCloseLandsInTheOptionFiles) {
  // A hand-set store, shown as it is.
  Opt().MenusAndSpeedBars = 0;
  Opt().ComPort = 1;
  Opt().DataRoot = Opt().ProgramDir;
  // UserCount 0 is the one-user setting here: the dialog shows the public files as "Read and
  // Write" and the accounts button disabled.
  Opt().UserCount = 0;
  // ShowTips starts at 1 so that clicking Tips_CB below turns it off, which the file shows as 0.
  Opt().ShowTips = 1;
  Open();
  RunOptions([](TOptionsDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Options");
    EXPECT_EQ(d.Group("COMPort_GB")->checkedId(), 1);
    EXPECT_EQ(d.Group("SpeedBar_GB")->checkedId(), 1);
    // One user: no accounts, the public files "Read and Write".
    EXPECT_EQ(d.Group("AccessMode_GB")->checkedId(), 1);
    EXPECT_FALSE(d.findChild<QPushButton*>("UserAccts_Btn")->isEnabled());
    // Pairs of group name and button id; UserCount_GB comes before AccessMode_GB because the
    // access group is disabled on a one-user system, and only after switching to more users can
    // its button 2 take effect.
    const std::vector<std::pair<QString, int>> choices = {
        {"MenusAndSpeedBars_GB", 2}, {"LetterTabs_GB", 1}, {"LTabsLoc_GB", 1}, {"HintMessages_GB", 1},
        {"SpeedBar_GB", 0},          {"Delete_GB", 1},     {"COMPort_GB", 3}, {"DialType_GB", 1},
        {"DataFile_GB", 0},          {"Password_GB", 0},   {"UserCount_GB", 1}, {"AccessMode_GB", 2}};
    for (const auto& [group, item] : choices) Choose(d, group, item);
    EXPECT_TRUE(d.findChild<QPushButton*>("UserAccts_Btn")->isEnabled());
    // Each click flips its box; the flag bytes at the end of the user file are each expected to
    // read 0 afterwards.
    for (const char* box : {"Tips_CB", "Drop_CB", "Remind_CB", "ShowTrayIcon_CB"})
      d.findChild<QCheckBox*>(box)->click();
    CloseBtn(d);
  });
  // User option file: ten int16 fields, the two texts, then fields 13-16,
  // the four modem texts, three fonts and the three flags.
  const QByteArray u = test::ReadAll(Opt().SettingsFile("options.dat"));
  ASSERT_GT(u.size(), 20);
  // Byte offsets among the ten fixed int16 fields with the values the choices above leave there;
  // offsets 12 and 14 are not checked.
  const std::vector<std::pair<int, int>> fixed = {{0, 2}, {2, 3}, {4, 1}, {6, 1}, {8, 1}, {10, 0}, {16, 0}, {18, 1}};
  for (const auto& [at, value] : fixed) EXPECT_EQ(I16(u, at), value) << "offset " << at;
  // b is the first byte after the two texts, each a length byte followed by its characters: for
  // texts of 3 and 5 characters, b = 20 + 1 + 3 + 1 + 5 = 30.
  const int b = 20 + 1 + uint8_t(u[20]) + 1 + uint8_t(u[21 + uint8_t(u[20])]);
  EXPECT_EQ(I16(u, b + 2), 1);         // LetterTabsLocation
  EXPECT_EQ(uint8_t(u[b + 5]), 0);     // ShowTips
  int at = b + 6;
  for (int s = 0; s < 4; ++s) at += 1 + uint8_t(u[at]);  // modem texts
  // The three fonts take 264 bytes each and are stepped over whole.
  at += 3 * 264;
  // Exactly the three flag bytes must follow the fonts; a field added or lost anywhere earlier
  // shifts this total and fails here.
  ASSERT_EQ(u.size(), at + 3);
  EXPECT_EQ(uint8_t(u[at]), 0);      // AutoFill
  EXPECT_EQ(uint8_t(u[at + 1]), 0);  // ShowReminders: "Don't Display Reminders" checked
  EXPECT_EQ(uint8_t(u[at + 2]), 0);  // ShowTrayIcon
  // System option file: PasswordMode, PublicAccess, DataRoot, UserCount.
  const QByteArray s = test::ReadAll(Opt().ProgramDir + "/options.dat");
  ASSERT_GT(s.size(), 6);
  EXPECT_EQ(I16(s, 0), 0);
  EXPECT_EQ(I16(s, 2), 2);
  // UserCount follows DataRoot, a length byte at offset 4 plus its characters: for a 9-character
  // path it sits at 4 + 1 + 9 = 14.
  EXPECT_EQ(I16(s, 4 + 1 + uint8_t(s[4])), 1);
  // Multi-user with passwords already required: not asked.
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(OptionsDlgTest, ThePublicFilesAreReadAndWriteOnAOneUserSystem) {
  // Starting with more than one user and PublicAccess 3, choosing one user must replace the stored
  // access mode.
  Opt().UserCount = 1;
  Opt().PublicAccess = 3;
  Open();
  RunOptions([](TOptionsDlg& d) {
    Choose(d, "UserCount_GB", 0);
    // One user forces button 1 and disables the group, so no other mode can be picked.
    EXPECT_EQ(d.Group("AccessMode_GB")->checkedId(), 1);
    EXPECT_FALSE(d.findChild<QWidget*>("AccessMode_GB")->isEnabled());
    CloseBtn(d);
  });
  EXPECT_EQ(Opt().PublicAccess, 1);
}

TEST_F(OptionsDlgTest, NoSupervisorNoSecurityPages) {
  Opt().SupervisorLoggedIn = false;
  Open();
  RunOptions([this](TOptionsDlg& d) {
    EXPECT_FALSE(d.PreviousBtn()->isVisible());
    EXPECT_TRUE(d.NextBtn()->isVisible());
    // One Next click per page leads from the first page to Fonts, the last page Next offers
    // without a supervisor.
    for (int i = 0; i < kFontsPage; ++i) QTest::mouseClick(d.NextBtn(), Qt::LeftButton);
    EXPECT_EQ(d.Pages()->currentIndex(), kFontsPage);
    EXPECT_FALSE(d.NextBtn()->isVisible());
    EXPECT_TRUE(d.PreviousBtn()->isVisible());
    QTabBar* bar = d.Pages()->tabBar();
    // Clicks the centre of the Security tab through the tab bar, as a user would.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(kSecurityPage).center());
    Pump();
    EXPECT_EQ(d.Pages()->currentIndex(), kFontsPage);
    EXPECT_EQ(beeps, 1);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(msgs.shown[0].text, "You have to be logged in as Supervisor to access this options page!");
    // Ctrl+Tab from "Fonts" too.
    QTest::keyClick(d.Pages(), Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab is refused the same way: the page stays on Fonts and the beep count reaches 2.
    EXPECT_EQ(d.Pages()->currentIndex(), kFontsPage);
    EXPECT_EQ(beeps, 2);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
}

TEST_F(OptionsDlgTest, EscKeepsLabelsDateFormatsAndColours) {
  Open();
  // Labels, date formats and the labels.dat bytes are captured first, so each can be compared
  // after Esc.
  const QStringList labels = Opt().LabelList;
  ASSERT_FALSE(labels.isEmpty());
  const auto dates = Opt().DateFormats;
  ASSERT_FALSE(dates.empty());
  const QByteArray labelsFile = test::ReadAll(Opt().SettingsFile("labels.dat"));
  // A label template to load.
  QStringList other = labels;
  // AddTemplate runs while the first label reads "Site", then the live list is put back, so
  // loading the template later changes exactly that label.
  other[0] = "Site";
  Opt().LabelList = other;
  ASSERT_TRUE(LabelTemplates().AddTemplate("Web"));
  const QString file = LabelTemplates().TemplateAt(LabelTemplates().FindTemplate("Web")).FileName;
  Opt().LabelList = labels;
  // The pane colour before the dialog, to show that a colour change applies at once and that Esc
  // undoes it.
  const QColor listPane = win->ListPane()->palette().color(QPalette::Window);

  RunOptions([&](TOptionsDlg& d) {
    d.chooseLabelTemplate = [&] { return file; };
    d.Pages()->setCurrentIndex(kDataPage);
    // BitBtn3 on the Data page loads the template into the dialog's list only; the stored label
    // list is not touched yet.
    QTest::mouseClick(d.findChild<QPushButton*>("BitBtn3"), Qt::LeftButton);
    EXPECT_EQ(d.findChild<QListWidget*>("Labels_Lst")->item(0)->text(), "Site");
    EXPECT_EQ(Opt().LabelList, labels);
    d.Pages()->setCurrentIndex(kDatePage);
    // Picks a button other than the current format: with ids 0 to 3, code "0" gives 1 and code "3"
    // gives 0.
    Choose(d, "DateFormat_GB", (dates[0].code.toInt() + 1) % 4);
    d.Pages()->setCurrentIndex(kColorsPage);
    auto* elements = d.findChild<QListWidget*>("Elements_Lst");
    // Element 12 takes colour 5 from the grid; the scheme and the window's pane change before the
    // dialog ends.
    elements->setCurrentRow(12);
    auto* grid = d.findChild<TColorGrid*>("Color_Lst");
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(5).center());
    Pump();
    EXPECT_EQ(Scheme().Element(12), 5);
    EXPECT_NE(win->ListPane()->palette().color(QPalette::Window), listPane);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // After Esc the scheme is the default from SetUp again and the pane has its old colour.
  EXPECT_EQ(Scheme(), ColorScheme());
  EXPECT_EQ(win->ListPane()->palette().color(QPalette::Window), listPane);
  EXPECT_EQ(Opt().LabelList, labels);
  EXPECT_EQ(Opt().DateFormats[0].code, dates[0].code);
  // labels.dat is unchanged byte for byte, so the loaded template was never written.
  EXPECT_EQ(test::ReadAll(Opt().SettingsFile("labels.dat")), labelsFile);
  // LabelTemplates() is shared beyond this test, so the "Web" template is dropped here.
  LabelTemplates().Clear();
}

TEST_F(OptionsDlgTest, LabelsChangedAndRefused) {
  Open();
  const QStringList labels = Opt().LabelList;
  RunOptions([&](TOptionsDlg& d) {
    d.Pages()->setCurrentIndex(kDataPage);
    auto* list = d.findChild<QListWidget*>("Labels_Lst");
    auto* edit = d.findChild<QLineEdit*>("Label_Ed");
    auto* change = d.findChild<QPushButton*>("Update_Btn");
    // No label is selected yet, which gives the first refusal.
    QTest::mouseClick(change, Qt::LeftButton);  // nothing selected
    // Clicking the second row selects it and copies its text into Label_Ed.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(edit->text(), labels[1]);
    // The first label in capitals clashes with it when case is ignored and is refused.
    edit->setText(labels[0].toUpper());
    QTest::mouseClick(change, Qt::LeftButton);
    // A lone space counts as empty; the row keeps its text.
    edit->setText(" ");
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(list->item(1)->text(), labels[1]);
    // The line break becomes a space before the text enters the list.
    edit->setText("Web\nAddress");
    QTest::mouseClick(change, Qt::LeftButton);
    EXPECT_EQ(list->item(1)->text(), "Web Address");
    CloseBtn(d);
  });
  QStringList texts;
  for (const auto& m : msgs.shown) texts << m.text;
  EXPECT_EQ(texts, QStringList({"Please select the Label first!", "Duplicate Labels are not Allowed!",
                                "Empty Labels are not Allowed!"}));
  // Close stores the label, and labels.dat gets it as a CRLF-ended line.
  EXPECT_EQ(Opt().LabelList[1], "Web Address");
  EXPECT_TRUE(test::ReadAll(Opt().SettingsFile("labels.dat")).contains("Web Address\r\n"));
}

// The custom entry has no strings of its own; the named entry's 300-character configuration string
// is longer than the configuration edit takes. UpdateCustom reports success and keeps nothing.
class TestModems final : public ModemList {
 public:
  QStringList Names() const override { return {kCustomModem, "Hayes Compatible"}; }
  ModemStrings Strings(const QString& name) const override {
    if (name == kCustomModem) return {};
    return {"ATZ", QString(300, 'c'), "ATH0"};
  }
  bool UpdateCustom(const ModemStrings&, const QString&) override { return true; }
};

TEST_F(OptionsDlgTest, ModemPageOverATestList) {
  SetModemListOpener([] { return std::make_unique<TestModems>(); });
  // A stored name that is not in the list shows as "Custom Settings" with the stored init string.
  Opt().ModemName = "Unknown 28.8";
  Opt().ModemInit = "AT&F";
  Open();
  RunOptions([](TOptionsDlg& d) {
    d.Pages()->setCurrentIndex(kModemPage);
    auto* modem = d.findChild<QComboBox*>("ModemCB");
    auto* init = d.findChild<QLineEdit*>("InitEd");
    auto* config = d.findChild<QLineEdit*>("ConfigEd");
    EXPECT_EQ(modem->currentText(), "Custom Settings");
    EXPECT_TRUE(init->isEnabled());
    EXPECT_EQ(init->text(), "AT&F");
    // A white base marks the editable state; with a named modem the init edit is disabled and its
    // base differs.
    EXPECT_EQ(init->palette().color(QPalette::Base), QColor(Qt::white));
    modem->setCurrentIndex(1);
    EXPECT_FALSE(init->isEnabled());
    EXPECT_EQ(init->text(), "ATZ");
    // The 300-character string is cut to 255 by the configuration edit.
    EXPECT_EQ(config->text(), QString(255, 'c'));
    EXPECT_NE(init->palette().color(QPalette::Base), QColor(Qt::white));
    modem->setCurrentIndex(0);
    // Back on "Custom Settings" the edit is enabled; 60 typed keys leave 41 characters, its limit.
    QTest::keyClicks(init, QString(60, 'x'));
    EXPECT_EQ(init->text().size(), 41);
    CloseBtn(d);
  });
  EXPECT_EQ(Opt().ModemName, "Custom Settings");
  EXPECT_EQ(Opt().ModemInit.size(), 41);
}

TEST_F(OptionsDlgTest, AfterCloseTheWindowFollows) {
  Opt().SpeedBarLocation = 0;
  Open();
  const int height = win->height();
  const int panes = win->Splitter()->height();
  const int buttons = win->PageSize();
  // More than two, so a smaller count can show after the font grows.
  ASSERT_GT(buttons, 2);
  QToolTip::showText(QPoint(10, 10), "x", win->ListPane());
  RunOptions([](TOptionsDlg& d) {
    // Choice 1 of MenusAndSpeedBars hides the speed bar, LTabsLoc 1 puts the letter tabs at the
    // right, and HintMessages 1 turns hints off, as the checks after Close show.
    Choose(d, "MenusAndSpeedBars_GB", 1);
    Choose(d, "LTabsLoc_GB", 1);
    Choose(d, "HintMessages_GB", 1);
    // The font hook doubles the point size of the font it is given.
    d.chooseFont = [](const QFont& f) -> std::optional<QFont> {
      QFont big(f);
      big.setPointSize(f.pointSize() * 2);
      return big;
    };
    d.Pages()->setCurrentIndex(kFontsPage);
    EXPECT_EQ(d.findChild<QLineEdit*>("StyleEd")->text(), "Bold ");
    QTest::mouseClick(d.findChild<QPushButton*>("FontBtn"), Qt::LeftButton);
    // 20 is twice the starting size, so the font started at 10 points.
    EXPECT_EQ(d.findChild<QLineEdit*>("SizeEd")->text(), "20");
    CloseBtn(d);
  });
  Pump();
  EXPECT_FALSE(win->SpeedBar()->isVisible());
  // With the bar hidden the window gives up its height while the splitter keeps its own.
  EXPECT_LT(win->height(), height);
  EXPECT_EQ(win->Splitter()->height(), panes);
  // The tabs start right of the right pane and end within 2 pixels of the central widget's right
  // edge, so they sit at the window's right side.
  const int tabsX = win->LetterTabs()->mapTo(win.get(), QPoint(0, 0)).x();
  EXPECT_GT(tabsX, win->RightPane()->mapTo(win.get(), QPoint(0, 0)).x());
  EXPECT_GE(tabsX + win->LetterTabs()->width(), win->centralWidget()->width() - 2);
  EXPECT_EQ(Opt().RecordButtonFont.Size(), 20);
  EXPECT_LT(win->PageSize(), buttons);
  // Hints hidden: no tooltip comes up.
  QToolTip::hideText();
  Pump();
  QWidget* target = win->RightPane();
  // A ToolTip help event at (5, 5) of the right pane asks for a hint as hovering would; with hints
  // off none appears.
  QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(target, &e);
  Pump();
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(OptionsDlgTest, StayOnTopSurvivesTheTrayWithoutMoving) {
  Opt().StayOnTop = 1;
  Open();
  EXPECT_TRUE(win->windowFlags() & Qt::WindowStaysOnTopHint);
  const QRect g = win->geometry();
  // Hiding and showing again must neither drop the flag nor move or resize the window.
  win->hide();
  Pump();
  win->show();
  Pump();
  EXPECT_TRUE(win->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(win->geometry(), g);
}

TEST(WindowFileTest, AStoredGeometryOffTheScreensIsBroughtBack) {
  // Two screens side by side: the second starts at x 1920 and is 1280 by 1024.
  const QList<QRect> screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  struct Case {
    QRect stored, expected;
  };
  // At x 1700 the 800-wide rect has 220 pixels on the first screen and 580 on the second, so it
  // moves to x 1920; at x 1500 it has 420 and 380, so it moves left until its right edge meets
  // 1920, at x 1120; the 1600 by 1200 rect overlaps only the smaller second screen and becomes
  // that whole screen.
  const std::vector<Case> cases = {
      {{100, 100, 800, 600}, {100, 100, 800, 600}},     // on the first screen
      {{2000, 50, 800, 600}, {2000, 50, 800, 600}},     // on the second
      {{1700, 100, 800, 600}, {1920, 100, 800, 600}},   // mostly on the second
      {{1500, 100, 800, 600}, {1120, 100, 800, 600}},   // mostly on the first
      {{-5000, -5000, 800, 600}, {0, 0, 800, 600}},     // on none: the primary
      {{2500, 500, 1600, 1200}, {1920, 0, 1280, 1024}},  // too big: shrunk
  };
  // Each case has its own x, streamed to tell failures apart.
  for (const Case& c : cases) EXPECT_EQ(FitOnScreens(c.stored, screens, 0), c.expected) << c.stored.x();
}

// Pictures of the eight pages, written where QUILLARY_SHOTS names.
TEST_F(OptionsDlgTest, PagesDrawn) {
  Open();
  // Pictures are saved only when QUILLARY_SHOTS is set; every grab is checked regardless.
  const QString dir = qEnvironmentVariable("QUILLARY_SHOTS");
  RunOptions([&](TOptionsDlg& d) {
    for (int p = 0; p < kOptionsPageCount; ++p) {
      d.Pages()->setCurrentIndex(p);
      Pump();
      const QPixmap shot = d.grab();
      EXPECT_FALSE(shot.isNull());
      if (!dir.isEmpty()) shot.save(QDir(dir).filePath(QString("options_%1.png").arg(p)));
    }
    QTest::keyClick(&d, Qt::Key_Escape);
  });
}

}  // namespace
}  // namespace quillary
