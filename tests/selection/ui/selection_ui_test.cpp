// The filter and sort dialogs and commands driven by clicks and keys over a
// main window: "Set Filter", the field filter dialog, templates, the quick
// filter, the sort button's menus, "Sort Options" and F6 to F8.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "mainwin/ui/editors/date_edit.h"
#include "mainwin/ui/main_window.h"
#include "mainwin/ui/record_form.h"
#include "mainwin/ui/sort_button.h"
#include "selection/filter.h"
#include "selection/ui/filter_dialogs.h"
#include "selection/ui/selection_commands.h"
#include "selection/ui/sort_dlg.h"
#include "shell/options.h"
#include "shell/templates.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"
#include "tables/database.h"
#include "tables/lookup_list.h"

namespace quillary::selection {
namespace {

// Field positions used below. Label lists are indexed from position 2, so Opt().LabelList[kTitle -
// 2] is the Title label.
constexpr int kTitle = 2, kCategory1 = 4, kKeywords = 6, kDate = 9, kLogo = 11, kDescription = 16;

void Pump() {
  // Several passes let queued slots that post further events run before the test checks results.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Matches the exact action text, including '&' mnemonics. Returns nullptr when nothing matches.
QAction* Item(QMenu* m, const QString& text) {
  for (QAction* a : m->actions())
    if (a->text() == text) return a;
  return nullptr;
}

class SelectionUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRecordStoreIn(home.path());
    Opt().ShowTips = 0;
    Opt().LoadLabels();
    FilterTemplates().Clear();
    InstallFilterHooks();
  }
  void TearDown() override {
    // The commands object has the window as its parent and is deleted with it, so the pointer is
    // cleared before reset.
    if (win) {
      win->Teardown();
      cmds = nullptr;
      win.reset();
    }
    tables::Db().Reset();
    Filters().Clear();
    Filters().BindTable(nullptr);
    FilterTemplates().Clear();
    SetEvaluation(false);
  }
  // Creates the title database sorted on sortField. Hooks are installed again for the new database
  // before the window opens it.
  void Open(std::vector<std::string> titles, int sortField = kTitle) {
    test::MakeTitleDatabase(titles, sortField);
    InstallFilterHooks();
    win = std::make_unique<TForm3>();
    // The commands object is a child of the window. Its run... members replace the modal dialogs
    // in the tests.
    cmds = new TSelectionCommands(*win, win.get());
    win->show();
    Pump();
    ASSERT_TRUE(win->DatabaseOpened());
  }
  TSortButton& Button() { return *win->SortButton(); }
  // Drops any letter range, then lists the titles in the current index order and filter view.
  std::vector<std::string> View() {
    std::vector<std::string> v;
    dbase::Table& t = tables::Db().Data;
    tables::Db().Index.SetLetterRange(t, 0);
    for (t.First(); !t.Eof(); t.Next()) v.push_back(t.AsText(kTitle));
    return v;
  }

  test::TempHome home;
  test::ScriptedMessages msgs;
  std::unique_ptr<TForm3> win;
  TSelectionCommands* cmds = nullptr;
};

// ------------------------------------------------------------ Set Filter

TEST_F(SelectionUiTest, ApplyIsEnabledOnlyBySetConditionAndAppliesTheFilter) {
  Open({"Alpha", "Beta", "Gamma", "Delta", "Alpine"});
  // The hook stands in for running the dialog modally and returns its result.
  cmds->runFilterDialog = [&](TSetFilterDlg& d) {
    EXPECT_FALSE(d.ApplyBtn()->isEnabled());
    // 13 fields are offered because memo and picture fields are left out.
    EXPECT_EQ(d.AllFields()->count(), 13);  // memo and picture fields left out
    d.AllFields()->setCurrentRow(0);        // Title
    QTest::mouseClick(d.AddBtn(), Qt::LeftButton);
    EXPECT_EQ(d.UsedFields()->count(), 1);
    EXPECT_TRUE(d.EditBtn()->isEnabled());
    EXPECT_FALSE(d.ApplyBtn()->isEnabled());  // added, not set
    d.runFieldDialog = [](TFieldFilterDlg& f) {
      EXPECT_EQ(f.windowTitle(), "Filter For " + Opt().LabelList[0]);
      // The buttons in IsGroup have the operator codes as their ids.
      f.IsGroup()->button(opLess)->click();
      EXPECT_EQ(f.Word()->text(), "THAN");
      f.IsGroup()->button(opEqual)->click();
      EXPECT_EQ(f.Word()->text(), "TO");
      f.IsGroup()->button(opBetween)->click();
      EXPECT_FALSE(f.Word()->isVisibleTo(&f));
      EXPECT_TRUE(f.AndLabel()->isVisibleTo(&f));
      QTest::keyClicks(f.Value1(), "al");
      // Second value missing: the message, and the dialog stays.
      QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
      EXPECT_FALSE(f.result() == QDialog::Accepted);
      QTest::keyClicks(f.Value2(), "b");
      QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
      EXPECT_EQ(f.result(), QDialog::Accepted);
    };
    QTest::mouseClick(d.EditBtn(), Qt::LeftButton);
    EXPECT_TRUE(d.ApplyBtn()->isEnabled());
    QTest::mouseClick(d.ApplyBtn(), Qt::LeftButton);
    return d.result();
  };
  // RunCommand dispatches by command name. B_Filter opens the Set Filter dialog through
  // runFilterDialog.
  win->RunCommand("B_Filter");
  Pump();
  EXPECT_EQ(msgs.Texts(), QStringList{"The Field expression cannot be Empty!"});
  EXPECT_EQ(Button().Caption3(), "Normal Filter");
  // The condition is Between "AL" and "B", exclusive. "ALPHA" and "ALPINE" lie between them, while
  // "BETA" > "B" and "GAMMA", "DELTA" fail.
  EXPECT_EQ(View(), (std::vector<std::string>{"Alpha", "Alpine"}));
  // Only the two A titles are counted. G counts nothing.
  EXPECT_EQ(tables::Db().Letters['A' - 'A'], 2);
  EXPECT_EQ(tables::Db().Letters['G' - 'A'], 0);
}

TEST_F(SelectionUiTest, ARecordEditedOnTheFormSoItNoLongerMatchesLeavesTheViewWhenSaved) {
  Open({"Alpha", "Alpine", "Beta"});
  Filters().AddCondition(kTitle);
  Filters().SetCondition(0, "al", "b", vkText, opBetween);
  cmds->ApplyFilter();
  cmds->ShowFilter(tables::FilterState::fsNormal);
  ASSERT_EQ(View(), (std::vector<std::string>{"Alpha", "Alpine"}));
  // The record form shows record 0 of the filtered view, which is Alpha.
  win->ShowRecord(0);
  Pump();
  ASSERT_EQ(win->RecordForm()->FieldText(1), "Alpha");
  QWidget* w = win->RecordForm()->Editor(1);
  QLineEdit* e = qobject_cast<QLineEdit*>(w);
  // The title editor may be a QLineEdit or a widget that holds one.
  if (!e && w) e = w->findChild<QLineEdit*>();
  ASSERT_TRUE(e);
  e->setFocus();
  e->selectAll();
  // selectAll first, so typing replaces "Alpha" with "Omega".
  QTest::keyClicks(e, "Omega");
  Pump();
  // Saving posts the record, which re-evaluates its mark, so "Omega" leaves the normal view.
  ASSERT_TRUE(win->SaveBeforeCommand());
  EXPECT_EQ(View(), (std::vector<std::string>{"Alpine"}));
  cmds->ShowFilter(tables::FilterState::fsReversed);
  // The reversed view shows what fails: "Beta" and the renamed "Omega".
  EXPECT_EQ(View(), (std::vector<std::string>{"Beta", "Omega"}));
}

TEST_F(SelectionUiTest, ScopeChangeWithoutApplyShowsTheOtherViewAndOneOfSetsTheCondition) {
  Open({"Alpha", "Beta", "Gamma"});
  Filters().AddCondition(kTitle);
  Filters().SetCondition(0, "beta", "", vkText, opEqual);
  cmds->ApplyFilter();
  cmds->runFilterDialog = [&](TSetFilterDlg& d) {
    d.UsedFields()->setCurrentRow(0);
    d.runFieldDialog = [](TFieldFilterDlg& f) {
      f.IsGroup()->button(opOneOf)->click();
      EXPECT_TRUE(f.Lines()->isVisibleTo(&f));
      EXPECT_FALSE(f.Value1()->isVisibleTo(&f));
      f.Value1()->clear();
      // The blank lines are dropped and the order is kept. The values stay as typed, lower case.
      f.Lines()->setPlainText("\ngamma\n\nalpha\n");
      QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
      EXPECT_EQ(f.result(), QDialog::Accepted);
    };
    QTest::mouseClick(d.EditBtn(), Qt::LeftButton);
    // The scope buttons use FilterState values as their ids.
    d.ScopeGroup()->button(int(tables::FilterState::fsReversed))->click();
    // OK is used rather than Apply, so the scope changes but the marks are not recomputed.
    QTest::mouseClick(d.OKBtn(), Qt::LeftButton);
    return d.result();
  };
  win->RunCommand("B_Filter");
  Pump();
  EXPECT_EQ(Filters().At(0).Operator, opOneOf);
  EXPECT_EQ(Filters().At(0).Values, (QStringList{"gamma", "alpha"}));
  // Not applied: the marks are those of "= BETA".
  EXPECT_EQ(Button().Caption3(), "Reversed Filter");
  EXPECT_EQ(View(), (std::vector<std::string>{"Alpha", "Gamma"}));
}

TEST_F(SelectionUiTest, TemplatesSaveDuplicateLoadDamagedAndDelete) {
  Open({"Alpha", "Beta"});
  Filters().AddCondition(kKeywords);
  Filters().SetCondition(0, "k", "", vkText, opGreater);
  // Each save prompt takes the next queued answer, so both saves use "Mine".
  msgs.inputs = {QString("Mine"), QString("Mine")};
  ASSERT_TRUE(SaveFilterAsTemplate());
  // The second save is refused as a duplicate, with the message checked below.
  EXPECT_FALSE(SaveFilterAsTemplate());
  EXPECT_EQ(msgs.prompts.back(), "Save Filter As Template|Template Name:");
  EXPECT_EQ(msgs.Texts(), QStringList{"Duplicate name - Template Not Saved!"});
  // The index is on disk at once.
  EXPECT_TRUE(test::ReadAll(Opt().SettingsFile("filters.tml")).contains("Mine"));
  // The user's filter is saved so a failed template load has it to fall back on.
  ASSERT_TRUE(Filters().SaveUserFilter());
  // A damaged template: the message, the user's filter back.
  test::WriteAll(TTemplateList::ContentPath(FilterTemplates().TemplateAt(0).FileName), "\x01\x63junk");
  Filters().Clear();
  cmds->runFilterDialog = [&](TSetFilterDlg& d) {
    // The load dialog is stubbed to pick the first template's file name.
    d.runLoadDialog = [](TLoadFilterTemplateDlg& l) {
      EXPECT_EQ(l.windowTitle(), "Load Filter Template");
      EXPECT_EQ(l.Templates_Lst()->count(), 1);
      return l.SelectedFileName();
    };
    QTest::mouseClick(d.LoadBtn(), Qt::LeftButton);
    EXPECT_EQ(d.UsedFields()->count(), 1);
    // After the failed load, the dialog is dismissed without applying.
    return QDialog::Rejected;
  };
  win->RunCommand("B_Filter");
  EXPECT_EQ(msgs.Texts().last(), "Error Loading Template.");
  // The one saved condition is back after the failed template load.
  EXPECT_EQ(Filters().Count(), 1);
  // "&Delete" asks; Yes removes it and its file.
  TLoadFilterTemplateDlg dlg(FilterTemplates());
  const QString file = TTemplateList::ContentPath(FilterTemplates().TemplateAt(0).FileName);
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  EXPECT_EQ(msgs.Texts().last(), "Delete Selected Template?");
  EXPECT_EQ(dlg.Templates_Lst()->count(), 0);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_FALSE(test::ReadAll(Opt().SettingsFile("filters.tml")).contains("Mine"));
}

TEST_F(SelectionUiTest, QuickFilterLoadsAppliesAndShows) {
  Open({"Alpha", "Beta", "Gamma"});
  // Menu 2 is the filter menu, the one F8 opens with "&All Records" first. With no template and no
  // filter shown, both checked items start disabled.
  QMenu* m = cmds->PrepareMenu(2);
  EXPECT_FALSE(Item(m, "&Load From Template")->isEnabled());
  EXPECT_FALSE(Item(m, "&All Records")->isEnabled());
  Filters().AddCondition(kTitle);
  Filters().SetCondition(0, "g", "", vkText, opGreaterEqual);
  msgs.inputs = {QString("G and up")};
  ASSERT_TRUE(SaveFilterAsTemplate());
  Filters().Clear();
  m = cmds->PrepareMenu(2);
  QMenu* load = Item(m, "&Load From Template")->menu();
  ASSERT_TRUE(load->isEnabled());
  // Triggering a template loads it, applies it and shows the normal view.
  load->actions().at(0)->trigger();
  Pump();
  EXPECT_EQ(Button().Caption3(), "Normal Filter");
  EXPECT_EQ(View(), (std::vector<std::string>{"Gamma"}));
  m = cmds->PrepareMenu(2);
  // The normal view is already shown, so its item is disabled.
  EXPECT_FALSE(Item(m, "&Normal Filter")->isEnabled());
  Item(m, "&Reversed Filter")->trigger();
  Pump();
  EXPECT_EQ(View(), (std::vector<std::string>{"Alpha", "Beta"}));
  m = cmds->PrepareMenu(2);
  // Deleting the only template through its submenu leaves none.
  Item(m, "&Delete Template")->menu()->actions().at(0)->trigger();
  EXPECT_EQ(FilterTemplates().Count(), 0);
  EXPECT_TRUE(msgs.shown.empty()) << msgs.Texts().join("|").toStdString();
}

TEST_F(SelectionUiTest, FieldDialogKindsPopulateAndCalendarAdd) {
  Open({"Alpha"});
  Filters().AddCondition(kCategory1);
  Filters().AddCondition(kDate);
  {
    // The dialog edits condition 0, Category 1. Its third button fills One Of lines from the
    // category's lookup list.
    TFieldFilterDlg f(Filters(), 0);
    ASSERT_TRUE(f.ThirdBtn());
    EXPECT_EQ(f.ThirdBtn()->text(), "&Populate");
    tables::LookupList l;
    // The lookup list backs Category 1. Populate reads the two entries appended here.
    l.Bind(tables::DbDir(), "list1.dbf");
    l.Append("News");
    l.Append("Sport");
    f.IsGroup()->button(opOneOf)->click();
    QTest::mouseClick(f.ThirdBtn(), Qt::LeftButton);
    EXPECT_EQ(f.Lines()->toPlainText(), "News\nSport");
  }
  {
    // Date format 1 puts the day first, so 3 April 1998 is written "03/04/1998".
    Opt().FilterDateFormat = 1;
    TFieldFilterDlg f(Filters(), 1);
    ASSERT_TRUE(f.Date1());
    EXPECT_EQ(f.ThirdBtn()->text(), "&Add");
    std::vector<QDate> picks = {QDate(1998, 4, 3), QDate(2001, 12, 24)};
    // This replaces the calendar. One click on Add adds both dates, so Add keeps picking until
    // this returns nullopt.
    f.pickDate = [&]() -> std::optional<QDate> {
      if (picks.empty()) return std::nullopt;
      QDate d = picks.front();
      picks.erase(picks.begin());
      return d;
    };
    f.IsGroup()->button(opOneOf)->click();
    QTest::mouseClick(f.ThirdBtn(), Qt::LeftButton);
    EXPECT_EQ(f.Lines()->toPlainText(), "03/04/1998\n24/12/2001");
    QTest::mouseClick(f.OKBtn(), Qt::LeftButton);
    // OK sets the condition, so NotSet becomes 0 with the date kind.
    EXPECT_EQ(Filters().At(1).NotSet, 0);
    EXPECT_EQ(Filters().At(1).ValueKind, vkDate);
  }
  // A numeric value field refuses letters.
  TFilterEdit e;
  // Keys outside the set are rejected: "1a2.5x" keeps "12.5".
  e.SetValidChars("['0'..'9','.']");
  QTest::keyClicks(&e, "1a2.5x");
  EXPECT_EQ(e.text(), "12.5");
  e.setText("12.5");
  // Narrowing the set also strips the text already there: "12.5" becomes "125".
  e.SetValidChars("['0'..'9']");
  EXPECT_EQ(e.text(), "125");
}

// ------------------------------------------------------------------- sort

struct MenuCase {
  const char* name;
  tables::SortSetting start;
  int button;
  QString submenu;
  QString item;
  tables::SortSetting expected;
};

TEST_F(SelectionUiTest, SortMenusAsATable) {
  Open({"Alpha", "Beta"});
  using S = tables::SortSetting;
  // The cases show that a text secondary follows the primary's direction, while a date secondary
  // keeps its own.
  const std::vector<MenuCase> cases = {
      {"Entry Order clears the secondary", S{kTitle, 0, kKeywords, 0}, 0, "&Primary Sort Field", "Entry Order",
       S{0, 0, 0, 0}},
      {"inverting a text primary inverts a text secondary", S{kTitle, 0, kKeywords, 0}, 0, "&Sort Direction",
       "Descending", S{kTitle, 1, kKeywords, 1}},
      {"choosing the secondary as primary clears it", S{kTitle, 0, kKeywords, 0}, 0, "&Primary Sort Field",
       Opt().LabelList[kKeywords - 2], S{kKeywords, 0, 0, 0}},
      {"a date secondary keeps its own direction", S{kTitle, 0, kDate, 0}, 1, "Sort &Direction", "Descending",
       S{kTitle, 0, kDate, 1}},
      {"a text secondary takes the primary's direction", S{kTitle, 1, 0, 0}, 1, "&Secondary Sort Field",
       Opt().LabelList[kKeywords - 2], S{kTitle, 1, kKeywords, 1}},
  };
  for (const MenuCase& c : cases) {
    // Each case starts from its own index. AfterDataChange refreshes what the menus show and
    // enable.
    tables::Db().Index.Create(c.start.PrimaryField, c.start.PrimaryDescending, c.start.SecondaryField,
                              c.start.SecondaryDescending);
    win->AfterDataChange();
    QMenu* m = cmds->PrepareMenu(c.button);
    QAction* sub = Item(m, c.submenu);
    ASSERT_TRUE(sub && sub->menu()) << c.name;
    QAction* a = Item(sub->menu(), c.item);
    ASSERT_TRUE(a && a->isEnabled()) << c.name;
    a->trigger();
    Pump();
    EXPECT_EQ(tables::Db().Index.Current(), c.expected) << c.name;
  }
  // Memo and picture never offered; the secondary's menus off under entry order.
  tables::Db().Index.Create(kTitle, false, kKeywords, false);
  win->AfterDataChange();
  QMenu* fields = Item(cmds->PrepareMenu(0), "&Primary Sort Field")->menu();
  EXPECT_FALSE(Item(fields, Opt().LabelList[kDescription - 2])->isEnabled());
  EXPECT_FALSE(Item(fields, Opt().LabelList[kLogo - 2])->isEnabled());
  EXPECT_TRUE(Item(fields, Opt().LabelList[kTitle - 2])->isChecked());
  QMenu* m2 = cmds->PrepareMenu(1);
  // Keywords is a text secondary that follows the primary, so its own Descending is disabled.
  EXPECT_FALSE(Item(Item(m2, "Sort &Direction")->menu(), "Descending")->isEnabled());
  // The primary field cannot also be chosen as the secondary.
  EXPECT_FALSE(Item(Item(m2, "&Secondary Sort Field")->menu(), Opt().LabelList[kTitle - 2])->isEnabled());
  // A ticked item changes nothing and adds no tag.
  tables::Db().Data.RefreshTags();
  const int tags = tables::Db().Data.TagCount();
  Item(Item(cmds->PrepareMenu(0), "&Sort Direction")->menu(), "Ascending")->trigger();
  Pump();
  tables::Db().Data.RefreshTags();
  EXPECT_EQ(tables::Db().Data.TagCount(), tags);
  // Under entry order, the secondary menus are disabled.
  tables::Db().Index.Create(0, false, 0, false);
  win->AfterDataChange();
  m2 = cmds->PrepareMenu(1);
  EXPECT_FALSE(Item(m2, "&Secondary Sort Field")->isEnabled());
  EXPECT_FALSE(Item(m2, "Sort &Direction")->isEnabled());
  EXPECT_TRUE(msgs.shown.empty()) << msgs.Texts().join("|").toStdString();
}

TEST_F(SelectionUiTest, SortOptionsRulesAndOk) {
  Open({"Beta", "Alpha"});
  cmds->runSortDialog = [&](TSortDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Sort Options");
    // The memo field is not offered as a primary.
    EXPECT_EQ(d.Primary()->findText(Opt().LabelList[kDescription - 2]), -1);
    d.Secondary()->setCurrentIndex(d.Secondary()->findText(Opt().LabelList[kKeywords - 2]));
    // With both fields text, the secondary order follows the primary. The box is disabled, and
    // clicking Descending on the primary sets the secondary to 1.
    EXPECT_FALSE(d.SecondaryOrderBox()->isEnabled());  // both text
    d.PrimaryOrder()->button(1)->click();
    EXPECT_EQ(d.SecondaryOrder()->checkedId(), 1);
    d.Secondary()->setCurrentIndex(d.Secondary()->findText(Opt().LabelList[kDate - 2]));
    EXPECT_TRUE(d.SecondaryOrderBox()->isEnabled());
    // Choosing entry order clears the secondary field and resets its order to 0.
    d.Primary()->setCurrentIndex(0);  // Entry Order
    EXPECT_EQ(d.Secondary()->currentIndex(), 0);
    EXPECT_FALSE(d.SecondaryOrderBox()->isEnabled());
    EXPECT_EQ(d.SecondaryOrder()->checkedId(), 0);
    d.Primary()->setCurrentIndex(d.Primary()->findText(Opt().LabelList[kKeywords - 2]));
    // Returning Accepted applies the dialog's state: Keywords, still descending from the click
    // above, with no secondary.
    return int(QDialog::Accepted);
  };
  win->RunCommand("B_Sort");
  Pump();
  EXPECT_EQ(tables::Db().Index.Current(), (tables::SortSetting{kKeywords, 1, 0, 0}));
  EXPECT_EQ(Button().Caption1(), Opt().LabelList[kKeywords - 2]);
  EXPECT_EQ(View(), (std::vector<std::string>{"Beta", "Alpha"}));  // kBeta, kAlpha descending
}

TEST_F(SelectionUiTest, FunctionKeysOpenTheThreeMenus) {
  Open({"Alpha"});
  for (int k = 0; k < 3; ++k) {
    win->activateWindow();
    // F6, F7 and F8 open the primary, secondary and filter menus in turn, each as the active
    // popup.
    QTest::keyClick(win.get(), Qt::Key(Qt::Key_F6 + k));
    QMenu* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(popup) << k;
    EXPECT_EQ(popup->actions().first()->text(),
              k == 0 ? "&Primary Sort Field" : k == 1 ? "&Secondary Sort Field" : "&All Records");
    popup->close();
    Pump();
  }
}

TEST_F(SelectionUiTest, SortRefusedWhileAnotherProcessHoldsTheTable) {
  Open({"Beta", "Alpha"});
  const QString c1 = Button().Caption1();
  QProcess holder;
  // Another process holds record 1 while the sort is attempted.
  test::HoldRecord(holder, 1);
  cmds->runSortDialog = [&](TSortDlg& d) {
    d.Primary()->setCurrentIndex(d.Primary()->findText(Opt().LabelList[kDate - 2]));
    return int(QDialog::Accepted);
  };
  win->RunCommand("B_Sort");
  Pump();
  holder.kill();
  holder.waitForFinished();
  // The sort is refused with one message. The caption, the index and the order stay as they were.
  EXPECT_EQ(msgs.Texts(), QStringList{tables::text::kIndexFailed});
  EXPECT_EQ(Button().Caption1(), c1);
  EXPECT_EQ(tables::Db().Index.Current().PrimaryField, kTitle);
  EXPECT_EQ(View(), (std::vector<std::string>{"Alpha", "Beta"}));
}

}  // namespace
}  // namespace quillary::selection
