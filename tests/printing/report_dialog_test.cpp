// The chooser, the report designer and the template dialog, driven as a user
// would: clicks on items and buttons, keys typed into the boxes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "printing/report_rec.h"
#include "printing/ui/dialog_parts.h"
#include "printing/ui/page_pictures.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/prt_dlg.h"
#include "printing/ui/rep_load_dlg.h"
#include "printing/ui/report_dlg.h"
#include "shell/options.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary::printing {
namespace {

// Seventeen labels in record order. They are also the rows the dialog shows in ListBox1.
const QStringList kLabels = {"Title:",    "Address:", "Category 1:", "Category 2:", "Keywords:", "E-Mail:",
                             "Type:",     "Date:",    "Phone:",      "Logo:",       "User 1:",   "User 2:",
                             "User 3:",   "User 4:",  "Description:", "Notes:",     "Picture:"};

// The kinds of the shipped record table: date at 7, pictures at 9 and 16,
// memos at 14 and 15.
std::vector<FieldClass> Classes() {
  std::vector<FieldClass> c(17, FieldClass::Other);
  c[7] = FieldClass::Date;
  c[9] = FieldClass::Picture;
  c[14] = FieldClass::Memo;
  c[15] = FieldClass::Memo;
  c[16] = FieldClass::Picture;
  return c;
}

class ReportDialog : public ::testing::Test {
 protected:
  // The options are pointed at the temporary home, so the report files the dialogs write stay in
  // it.
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    Opt().InitDirectories(home_.path(), home_.path());
    QDir().mkpath(Opt().SettingsDir);
    CurrentReport() = TReportRec();
    // Every rejected keystroke in a number box calls this hook. The count lets the tests check
    // which characters were refused.
    SetNumberBeepHook([this] { ++beeps_; });
    SetPrinterListHook({});
  }
  void TearDown() override {
    // Every hook is global and some capture this fixture. Clearing them all keeps later tests from
    // calling into a destroyed fixture.
    SetNumberBeepHook({});
    SetModalRunner({});
    SetFontChooser({});
    SetColorChooser({});
    SetReportJob({});
    SetPrinterListHook({});
    CurrentReport() = TReportRec();
  }
  std::unique_ptr<TReportDlg> Open(bool oneRecord = false) {
    // The dialog edits the shared current definition. The oneRecord flag changes the window title.
    auto d = std::make_unique<TReportDlg>(CurrentReport(), kLabels, Classes(), oneRecord);
    d->show();
    return d;
  }
  static void Click(QAbstractButton* b) {
    // An assertion inside a helper returns only from the helper, not from the test.
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
  }
  // The group's tab is shown first, as a user would.
  static void Choose(TReportDlg& d, const QString& group, int item) {
    // The tab holding the group is made current first, so the group's radio button is visible when
    // the mouse clicks it.
    QTabWidget* tabs = d.PageControl1();
    for (int t = 0; t < tabs->count(); ++t)
      if (tabs->widget(t)->isAncestorOf(d.Group(group))) tabs->setCurrentIndex(t);
    QRadioButton* b = d.Group(group)->Item(item);
    ASSERT_TRUE(b);
    // On its indicator: a radio button takes clicks on its indicator and text only.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
  }
  // The row is selected directly, which raises the same current-row change a click would.
  static void Pick(QListWidget* list, int row) { list->setCurrentRow(row); }
  static QStringList Rows(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  static void Type(QLineEdit* e, const QString& text) {
    // Selecting all and pressing Backspace empties the box. The text then goes in key by key, so
    // the box's key filter and change handling run just as they would for typing.
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
  }

  test::TempHome home_;
  int beeps_ = 0;
};

TEST_F(ReportDialog, ChooserOffersTheStandardReportAndLabelsLater) {
  for (bool one : {false, true}) {
    TPrtDlg d(one);
    // Only the title depends on the one-record flag. Labels stays disabled in both forms.
    EXPECT_EQ(d.windowTitle(), one ? "Print Record" : "Print");
    EXPECT_EQ(d.ReportTypeGroup()->title(), "Report Type");
    EXPECT_EQ(d.ReportTypeGroup()->Item(0)->text(), "Standard Report");
    EXPECT_EQ(d.ReportTypeGroup()->Item(1)->text(), "Labels");
    EXPECT_EQ(d.ReportType(), 0);
    EXPECT_FALSE(d.ReportTypeGroup()->Item(1)->isEnabled());
  }
}

TEST_F(ReportDialog, FreshDefinitionOpensAsLetterInInches) {
  auto d = Open();
  EXPECT_EQ(d->windowTitle(), "Print Report");
  struct Case {
    const char* edit;
    QString want;
  };
  // A fresh definition is Letter in inches, 8.5 by 11, with margins of 1, Arial at size 10 in the
  // Regular style, and no title.
  const Case cases[] = {{"WidthEd", "8.5"}, {"HeightEd", "11"},       {"LeftEd", "1"},      {"RightEd", "1"},
                        {"TopEd", "1"},     {"BottomEd", "1"},       {"FontNameEd", "Arial"},
                        {"FontSizeEd", "10"}, {"FontStyleEd", "Regular"}, {"TitleEd", ""}};
  for (const Case& c : cases) EXPECT_EQ(d->Edit(c.edit)->text(), c.want) << c.edit;
  EXPECT_TRUE(d->Edit("WidthEd")->isReadOnly());
  // PageNumRG opens on item 2, which matches the fresh definition's page-numbers value of 2.
  EXPECT_EQ(d->Group("PageNumRG")->ItemIndex(), 2);
  EXPECT_EQ(d->Group("RadioGroup1")->ItemIndex(), 0);
  EXPECT_EQ(d->Group("SizeRG")->ItemIndex(), 0);
  EXPECT_EQ(Rows(d->ListBox1()), kLabels);
  EXPECT_EQ(d->ListBox1()->currentRow(), 0);
  EXPECT_EQ(d->ListBox2()->count(), 0);
  EXPECT_EQ(d->PageControl1()->currentIndex(), 0);
  // The record layout has no numeric field to total.
  EXPECT_FALSE(d->Group("TotalRG")->isVisibleTo(d.get()));
  // With nothing included, every button that acts on the included list is disabled. Print and
  // Preview are also disabled while no report job hook is set.
  for (const char* b : {"ExcludeBtn", "ExAllBtn", "PrintBtn", "PreviewBtn", "SaveBtn", "MoveUpBtn", "MoveDownBtn",
                        "InLineBtn"})
    EXPECT_FALSE(d->Button(b)->isEnabled()) << b;
  EXPECT_TRUE(d->Button("IncludeBtn")->isEnabled());
  EXPECT_EQ(d->Button("HelpBtn")->text(), "&Help");
  EXPECT_EQ(TReportDlg::kHelpTopic, 24);
  EXPECT_EQ(Open(true)->windowTitle(), "Print Report - One Record");
}

TEST_F(ReportDialog, PaperSizesFillThePageBoxes) {
  struct Case {
    int units, paper;
    QString width, height;
    bool readOnly;
  };
  // Letter in centimetres is 8.5 × 2.54 by 11 × 2.54, which gives 21.59 by 27.94. Only the custom
  // size keeps the height box editable and starts it at 8.5 by 11.
  const Case cases[] = {
      {0, kA4, "8.26771653543307", "11.6929133858268", true},
      {1, kA4, "21", "29.7", true},
      {0, kLegal, "8.5", "14", true},
      {1, kLetter, "21.59", "27.94", true},
      {0, kEnvelope10, "9.5", "4.125", true},
      {0, kCustom, "8.5", "11", false},
  };
  for (const Case& c : cases) {
    CurrentReport() = TReportRec();
    CurrentReport().Units = uint8_t(c.units);
    auto d = Open();
    Choose(*d, "SizeRG", c.paper);
    EXPECT_EQ(d->Edit("WidthEd")->text(), c.width) << c.paper;
    EXPECT_EQ(d->Edit("HeightEd")->text(), c.height) << c.paper;
    EXPECT_EQ(d->Edit("HeightEd")->isReadOnly(), c.readOnly) << c.paper;
    // The paper picture follows whichever size was chosen.
    EXPECT_EQ(d->PaperPicture()->Item(), c.paper);
  }
}

TEST_F(ReportDialog, IncludedWidthsFollowTheUnits) {
  struct Case {
    int field;
    QString inches, centimetres;
    int stored;
  };
  // The default widths are 3, 1 and 4 inches for a memo, a date and a picture, and 2 inches for
  // other fields. They are stored as hundredths of a centimetre once the units change: 3 × 254 =
  // 762.
  const Case cases[] = {{14, "3", "7.62", 762}, {7, "1", "2.54", 254}, {16, "4", "10.16", 1016}, {0, "2", "5.08", 508}};
  for (const Case& c : cases) {
    CurrentReport() = TReportRec();
    auto d = Open();
    Pick(d->ListBox1(), c.field);
    Click(d->Button("IncludeBtn"));
    EXPECT_EQ(d->Edit("FieldWidthEd")->text(), c.inches) << c.field;
    Choose(*d, "RadioGroup1", 1);
    EXPECT_EQ(d->Edit("FieldWidthEd")->text(), c.centimetres) << c.field;
    d->accept();
    EXPECT_EQ(CurrentReport().EntryWidth(0), c.stored) << c.field;
    // Accepting stores both the converted width and the new units.
    EXPECT_EQ(CurrentReport().Units, 1);
  }
}

TEST_F(ReportDialog, UnitsChangeConvertsWidthsMarginsAndPage) {
  auto d = Open();
  Pick(d->ListBox1(), 0);
  Click(d->Button("IncludeBtn"));
  // 0.75 inches is stored as 75 hundredths.
  Type(d->Edit("FieldWidthEd"), "0.75");
  Type(d->Edit("LeftEd"), "0.5");
  Choose(*d, "RadioGroup1", 1);
  EXPECT_EQ(d->Edit("FieldWidthEd")->text(), "1.9");  // 190.5 goes to the even 190
  EXPECT_EQ(d->Edit("LeftEd")->text(), "1.27");
  EXPECT_EQ(d->Edit("WidthEd")->text(), "21.59");
  Choose(*d, "SizeRG", kA4);
  Choose(*d, "RadioGroup1", 0);
  // Going back to inches turns 1.27 cm back into 0.5. The width box shows A4 in inches because A4
  // was chosen while the units were centimetres.
  EXPECT_EQ(d->Edit("LeftEd")->text(), "0.5");
  EXPECT_EQ(d->Edit("WidthEd")->text(), "8.26771653543307");
  Choose(*d, "SizeRG", kLetter);
  Choose(*d, "RadioGroup1", 1);
  Choose(*d, "RadioGroup1", 0);
  // Letter taken to centimetres and back still shows exactly 8.5 by 11.
  EXPECT_EQ(d->Edit("WidthEd")->text(), "8.5");
  EXPECT_EQ(d->Edit("HeightEd")->text(), "11");
  d->accept();
  // 190 hundredths of a centimetre is 74.8 inch-hundredths, which rounds to 75.
  EXPECT_EQ(CurrentReport().EntryWidth(0), 75);
}

TEST_F(ReportDialog, WidthBoxKeepsTwoDecimals) {
  auto d = Open();
  Click(d->Button("IncludeBtn"));
  Type(d->Edit("FieldWidthEd"), "1.2345");
  // Digits past the second decimal are dropped as they are typed, so 1.2345 shows as 1.23.
  EXPECT_EQ(d->Edit("FieldWidthEd")->text(), "1.23");
  Type(d->Edit("FieldWidthEd"), ".");
  // A lone separator does not parse as a number, so the head's width becomes 0.
  EXPECT_EQ(d->Included().At(0).width, 0);
  Type(d->Edit("FieldWidthEd"), "1.2345");
  d->accept();
  // 1.23 inches is stored as 123.
  EXPECT_EQ(CurrentReport().EntryWidth(0), 123);
}

TEST_F(ReportDialog, NumberBoxesTakeOnlyDigitsAndTheSeparator) {
  auto d = Open();
  Choose(*d, "SizeRG", kCustom);
  struct Case {
    const char* edit;
    QString typed, shown;
    int beeps;
  };
  // Each refused character beeps once. In "-1,5 " the '-', ',' and space are refused, because ','
  // is not the C locale's separator, which gives 3 beeps.
  const Case cases[] = {{"LeftEd", "1a2", "12", 1},   {"RightEd", "0.5", "0.5", 0}, {"TopEd", "-1,5 ", "15", 3},
                        {"HeightEd", "x", "", 1},     {"WidthEd", "12.5", "12.5", 0}, {"FieldWidthEd", "z", "", 0}};
  for (const Case& c : cases) {
    beeps_ = 0;
    QLineEdit* e = d->Edit(c.edit);
    e->clear();
    // The width box is hidden while nothing is included, so its case only clears it and types
    // nothing.
    if (std::string(c.edit) == "FieldWidthEd") continue;  // hidden without an entry
    QTest::keyClicks(e, c.typed);
    EXPECT_EQ(e->text(), c.shown) << c.edit;
    EXPECT_EQ(beeps_, c.beeps) << c.edit;
  }
  beeps_ = 0;
  QApplication::clipboard()->setText("x3.5y");
  QLineEdit* left = d->Edit("LeftEd");
  left->clear();
  left->setFocus();
  // The pasted text is filtered down to digits and the separator without a beep.
  QTest::keyClick(left, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(left->text(), "3.5");
  EXPECT_EQ(beeps_, 0);
}

TEST_F(ReportDialog, IncludeExcludeAndMoveByClicks) {
  auto d = Open();
  // Title with two in-line entries, then Date.
  Pick(d->ListBox1(), 0);
  // Including moves the ListBox1 selection to the next row. The two in-line clicks therefore add
  // Address and then Category 1.
  Click(d->Button("IncludeBtn"));
  EXPECT_EQ(d->ListBox1()->currentRow(), 1);
  Click(d->Button("InLineBtn"));
  Click(d->Button("InLineBtn"));
  Pick(d->ListBox1(), 7);
  Click(d->Button("IncludeBtn"));
  EXPECT_EQ(Rows(d->ListBox2()), (QStringList{"Title:", "+ Address:", "+ Category 1:", "Date:"}));
  EXPECT_EQ(d->ListBox2()->currentRow(), 3);

  // A head moves with its line.
  Click(d->Button("MoveUpBtn"));
  // Date's line moves up past Title's whole line, and the selection follows it to row 0.
  EXPECT_EQ(Rows(d->ListBox2()), (QStringList{"Date:", "Title:", "+ Address:", "+ Category 1:"}));
  EXPECT_EQ(d->ListBox2()->currentRow(), 0);
  // The width box belongs to heads only.
  Pick(d->ListBox2(), 2);
  EXPECT_TRUE(d->WidthLabel()->isHidden());
  // Row 2 is the first in-line entry after its head, so moving it up changes nothing.
  Click(d->Button("MoveUpBtn"));
  EXPECT_EQ(d->ListBox2()->currentRow(), 2);

  // Including after an in-line entry starts a line after that line.
  Pick(d->ListBox1(), 4);
  // The selection is inside Title's line, so Keywords starts a new line after that whole line, at
  // the end.
  Click(d->Button("IncludeBtn"));
  EXPECT_EQ(Rows(d->ListBox2()), (QStringList{"Date:", "Title:", "+ Address:", "+ Category 1:", "Keywords:"}));

  // Excluding a head with two in-line entries removes three.
  Pick(d->ListBox2(), 1);
  Click(d->Button("ExcludeBtn"));
  EXPECT_EQ(Rows(d->ListBox2()), (QStringList{"Date:", "Keywords:"}));
  // After the three rows go, the selection lands on Keywords, the row now at the removed head's
  // place.
  EXPECT_EQ(d->ListBox2()->currentRow(), 1);

  Click(d->Button("IncAllBtn"));
  // Including all gives every field in record order, whatever was included before.
  EXPECT_EQ(Rows(d->ListBox2()), kLabels);
  EXPECT_EQ(d->ListBox2()->currentRow(), 0);
  Click(d->Button("ExAllBtn"));
  EXPECT_EQ(d->ListBox2()->count(), 0);
  EXPECT_TRUE(d->Edit("FieldWidthEd")->text().isEmpty());
  EXPECT_FALSE(d->Button("ExcludeBtn")->isEnabled());
}

TEST_F(ReportDialog, InLineIsRefusedForPicturesAndMemos) {
  struct Case {
    int head, field;
    bool enabled;
  };
  // In-line is refused when the field being added is a picture or a memo, and also when the head
  // is a picture or a memo. A date head still accepts in-line fields.
  const Case cases[] = {{0, 1, true}, {0, 9, false}, {0, 14, false}, {16, 1, false}, {15, 1, false}, {7, 8, true}};
  for (const Case& c : cases) {
    CurrentReport() = TReportRec();
    auto d = Open();
    Pick(d->ListBox1(), c.head);
    Click(d->Button("IncludeBtn"));
    Pick(d->ListBox1(), c.field);
    EXPECT_EQ(d->Button("InLineBtn")->isEnabled(), c.enabled) << c.head << " " << c.field;
  }
}

TEST_F(ReportDialog, NavigationAndLayoutChoices) {
  auto d = Open();
  QPushButton* prev = d->Button("PrevBtn");
  QPushButton* next = d->Button("NextBtn");
  // Each pair says whether Prev and Next are visible on that tab: Prev is hidden on the first tab
  // and Next on the last.
  const std::vector<std::pair<bool, bool>> shown = {{false, true}, {true, true}, {true, true}, {true, true}, {true, false}};
  for (int tab = 0; tab < 5; ++tab) {
    EXPECT_EQ(d->PageControl1()->currentIndex(), tab);
    EXPECT_EQ(prev->isVisible(), shown[size_t(tab)].first) << tab;
    EXPECT_EQ(next->isVisible(), shown[size_t(tab)].second) << tab;
    if (tab < 4) Click(next);
  }
  EXPECT_EQ(d->PageControl1()->tabText(4), "Title");
  Click(prev);
  EXPECT_EQ(d->PageControl1()->currentIndex(), 3);
  d->PageControl1()->setCurrentIndex(0);
  EXPECT_FALSE(prev->isVisible());

  Click(d->Button("IncludeBtn"));
  // Layout 1 forces grid choice 1, disables the grid group and hides the width box. Layout 0
  // undoes all three.
  Choose(*d, "LayoutRG", 1);
  EXPECT_EQ(d->Group("GridRG")->ItemIndex(), 1);
  EXPECT_FALSE(d->Group("GridRG")->isEnabled());
  EXPECT_TRUE(d->WidthLabel()->isHidden());
  Choose(*d, "LayoutRG", 0);
  EXPECT_EQ(d->Group("GridRG")->ItemIndex(), 0);
  EXPECT_TRUE(d->Group("GridRG")->isEnabled());
  EXPECT_FALSE(d->WidthLabel()->isHidden());
  Choose(*d, "OrientationRG", 1);
  EXPECT_EQ(d->OrientationPicture()->Item(), 1);
}

TEST_F(ReportDialog, ClosingWritesEveryControlBack) {
  // The chooser returns style 1|2|8, which is 11 and shows as "Bold Italic Strikeout".
  SetFontChooser([](const FontChoice& initial, QWidget*) {
    EXPECT_EQ(initial.name, "Arial");
    return std::optional<FontChoice>({"Courier", 1 | 2 | 8, 14});
  });
  SetColorChooser([](uint32_t initial, QWidget*) {
    EXPECT_EQ(initial, 0u);
    return std::optional<uint32_t>(0x0000FF);
  });
  auto d = Open();
  Pick(d->ListBox1(), 3);
  Click(d->Button("IncludeBtn"));
  // Including field 3 moved the ListBox1 selection to field 4, so field 4 becomes the in-line
  // entry.
  Click(d->Button("InLineBtn"));
  Choose(*d, "LabelsRG", 1);
  Choose(*d, "TotalRG", 1);
  Choose(*d, "SizeRG", kCustom);
  Type(d->Edit("WidthEd"), "10");
  Type(d->Edit("BottomEd"), "2");
  Choose(*d, "OrientationRG", 1);
  Click(d->Button("FontBtn"));
  Click(d->Button("ColorBtn"));
  EXPECT_EQ(d->Edit("FontStyleEd")->text(), "Bold Italic Strikeout");
  EXPECT_EQ(d->Edit("FontSizeEd")->text(), "14");
  Type(d->Edit("TitleEd"), "Sites");
  Choose(*d, "TitleRG", 1);
  Choose(*d, "PageNumRG", 0);
  // The close button writes every control back into the shared definition. The checks below read
  // them from it.
  Click(d->Button("CloseBtn"));
  const TReportRec& r = CurrentReport();
  EXPECT_EQ(r.FieldNames, 1);
  EXPECT_EQ(r.Totals, 1);
  EXPECT_EQ(r.PaperSize, kCustom);
  EXPECT_EQ(r.PageWidth, "10");
  EXPECT_EQ(r.BottomMargin, "2");
  EXPECT_EQ(r.Orientation, 1);
  EXPECT_EQ(r.FontName, "Courier");
  EXPECT_EQ(r.FontStyle, 11);
  EXPECT_EQ(r.FontSize, 14);
  EXPECT_EQ(r.FontColor, 0x0000FFu);
  EXPECT_EQ(r.Title, "Sites");
  EXPECT_EQ(r.TitleOption, 1);
  EXPECT_EQ(r.PageNumbers, 0);
  ASSERT_EQ(r.EntryCount(), 2);
  EXPECT_EQ(r.EntryField(0), 3);
  // Field 3 is an ordinary field, so it got the default of 2 inches, stored as 200.
  EXPECT_EQ(r.EntryWidth(0), 200);
  EXPECT_TRUE(r.EntryInLine(1));
  EXPECT_EQ(r.EntryField(1), 4);
}

TEST_F(ReportDialog, PrintStartsOnlyAfterThePageChecks) {
  test::ScriptedMessages msgs;
  auto d = Open();
  Click(d->Button("IncludeBtn"));
  // The Print button stays disabled until a report job hook exists.
  EXPECT_FALSE(d->Button("PrintBtn")->isEnabled());  // no report job yet
  d.reset();
  std::vector<ReportJobSettings> started;
  SetReportJob([&](const ReportJobSettings& s) { started.push_back(s); });
  d = Open(true);
  Click(d->Button("IncludeBtn"));
  ASSERT_TRUE(d->Button("PrintBtn")->isEnabled());
  Type(d->Edit("LeftEd"), "4");
  Type(d->Edit("RightEd"), "4");
  // On Letter, 4 + 4 leaves only 0.5 inches across. Both Print and Preview are refused, each with
  // the same warning.
  Click(d->Button("PrintBtn"));
  Click(d->Button("PreviewBtn"));
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(msgs.Texts(), (QStringList{"Left/Right Margins too large or Page Width too small!",
                                       "Left/Right Margins too large or Page Width too small!"}));
  // A custom page 11 wide and 8.5 high, turned: 8.5 - 3.5 - 3.5 is checked.
  Choose(*d, "SizeRG", kCustom);
  Type(d->Edit("WidthEd"), "11");
  Type(d->Edit("HeightEd"), "8.5");
  Type(d->Edit("LeftEd"), "3.5");
  Type(d->Edit("RightEd"), "4.5");
  Choose(*d, "OrientationRG", 1);
  // In landscape the 8.5 height is checked across, and 8.5 - 3.5 - 4.5 = 0.5 fails with a third
  // warning.
  Click(d->Button("PreviewBtn"));
  EXPECT_TRUE(started.empty());
  Type(d->Edit("RightEd"), "3.5");
  // Now 8.5 - 3.5 - 3.5 = 1.5 passes, so exactly one preview job starts and no new message is
  // shown.
  Click(d->Button("PreviewBtn"));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(started[0].preview);
  EXPECT_TRUE(started[0].oneRecord);
  EXPECT_EQ(started[0].orientation, 1);
  EXPECT_EQ(started[0].report.EntryCount(), 1);
  EXPECT_EQ(msgs.shown.size(), 3u);
}

TEST_F(ReportDialog, SelectWithoutPrintersWarns) {
  test::ScriptedMessages msgs;
  // The printer list is empty, so the select button can only warn.
  SetPrinterListHook([] { return QStringList(); });
  auto d = Open();
  Click(d->Button("SelectBtn"));
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
  EXPECT_EQ(msgs.shown[0].text, "No printers installed on your system! Cannot perform this function.");
}

TEST_F(ReportDialog, SaveRefusesAUsedNameAndAsksAgain) {
  test::ScriptedMessages msgs;
  TReportList list;
  TReportRec first;
  first.Name = "Sites";
  list.Append(first);
  ASSERT_TRUE(list.Save(ReportDatPath()));
  auto d = Open();
  Click(d->Button("IncludeBtn"));
  Type(d->Edit("TitleEd"), "Mine");
  // The used name "Sites" and the empty name are each refused with a message. "sites" is accepted
  // because names are compared with their case.
  msgs.inputs = {QString("Sites"), QString(""), QString("sites")};
  Click(d->Button("SaveBtn"));
  EXPECT_EQ(msgs.prompts, (std::vector<QString>(3, "Save Report Template|Enter Report Name:")));
  EXPECT_EQ(msgs.Texts(), (QStringList{"This Name Is Already In Use. Please Try Again.",
                                       "This Name Is Already In Use. Please Try Again."}));
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Information);
  list.Load(ReportDatPath());
  ASSERT_EQ(list.Count(), 2);
  // The template is saved under the new name, with the dialog's title and entry appended after the
  // existing one.
  EXPECT_EQ(list.At(1).Name, "sites");
  EXPECT_EQ(list.At(1).Title, "Mine");
  EXPECT_EQ(list.At(1).EntryCount(), 1);
  // The current definition keeps its own name.
  EXPECT_EQ(CurrentReport().Name, "");

  // Cancelling the question saves nothing.
  const QByteArray before = test::ReadAll(ReportDatPath());
  // The scripted inputs are used up, so this click saves nothing.
  Click(d->Button("SaveBtn"));
  EXPECT_EQ(test::ReadAll(ReportDatPath()), before);
}

TEST_F(ReportDialog, DeletingThenCancelLeavesTheFileAsItWas) {
  test::ScriptedMessages msgs;
  TReportList list;
  for (const char* n : {"A", "B", "C"}) {
    TReportRec r;
    r.Name = n;
    list.Append(r);
  }
  ASSERT_TRUE(list.Save(ReportDatPath()));
  // Changes made in the load dialog are checked against these bytes after a Cancel.
  const QByteArray before = test::ReadAll(ReportDatPath());
  {
    TReportRec current;
    TRepLoadDlg d(current, ReportDatPath());
    EXPECT_EQ(d.windowTitle(), "Load Report Template");
    EXPECT_EQ(Rows(d.ListBox1()), (QStringList{"A", "B", "C"}));
    Click(d.DeleteBtn());
    Pick(d.ListBox1(), 1);
    msgs.answers = {MsgAnswer::No};
    Click(d.DeleteBtn());
    EXPECT_EQ(Rows(d.ListBox1()), (QStringList{"B", "C"}));
    // Cancel leaves report.dat byte for byte as it was, whatever rows were taken out of the list.
    Click(d.CancelBtn());
    EXPECT_EQ(msgs.shown[0].text, "Delete Selected Item?");
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(current.Name, "");
  }
  EXPECT_EQ(test::ReadAll(ReportDatPath()), before);
  {
    TReportRec current;
    TRepLoadDlg d(current, ReportDatPath());
    Click(d.DeleteBtn());
    // OK writes the shortened list back and loads the selected template, B, into the given
    // definition.
    Click(d.OKBtn());
    EXPECT_EQ(current.Name, "B");
  }
  list.Load(ReportDatPath());
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(ReportDialog, CentimetreTemplateLoadsUnconverted) {
  TReportRec cm;
  cm.Name = "Metric";
  cm.Units = 1;
  cm.PaperSize = kA4;
  cm.LeftMargin = "2.5";
  cm.AddEntry(14, 762);
  cm.AddEntry(7, 300);
  TReportList list;
  list.Append(cm);
  ASSERT_TRUE(list.Save(ReportDatPath()));
  auto d = Open();
  Choose(*d, "SizeRG", kLegal);
  // The load dialog's modal run is replaced so that the OK button is clicked on it straight away.
  SetModalRunner([](QDialog& inner) {
    auto& load = dynamic_cast<TRepLoadDlg&>(inner);
    load.OKBtn()->click();
    return load.result();
  });
  d->PageControl1()->setCurrentIndex(2);
  Click(d->Button("LoadBtn"));
  // The template's centimetres are taken as they stand: the units switch to 1 and the margin text
  // stays 2.5.
  EXPECT_EQ(d->Group("RadioGroup1")->ItemIndex(), 1);
  EXPECT_EQ(d->Edit("LeftEd")->text(), "2.5");
  // The page shows A4 in centimetres from the template, not the Legal size chosen before loading.
  EXPECT_EQ(d->Edit("WidthEd")->text(), "21");
  EXPECT_EQ(d->Edit("HeightEd")->text(), "29.7");
  EXPECT_EQ(Rows(d->ListBox2()), (QStringList{"Description:", "Date:"}));
  EXPECT_EQ(d->Edit("FieldWidthEd")->text(), "7.62");
  // After the load the dialog returns to the first tab, with the first included row selected.
  EXPECT_EQ(d->PageControl1()->currentIndex(), 0);
  EXPECT_EQ(d->ListBox2()->currentRow(), 0);
  d->accept();
  EXPECT_EQ(CurrentReport().Name, "Metric");
  // The date's 300 is kept unconverted, even though a date's default width in centimetres would be
  // 254.
  EXPECT_EQ(CurrentReport().EntryWidth(1), 300);
}

// Pictures of the five tabs and the chooser for a person to look at:
// QUILLARY_SHOTS=<dir> report_dialog_test --gtest_also_run_disabled_tests
TEST_F(ReportDialog, DISABLED_Screenshots) {
  // Pictures go to the directory named in the environment, or to the temporary directory when it
  // is unset.
  const QString dir = qEnvironmentVariable("QUILLARY_SHOTS", QDir::tempPath());
  TPrtDlg chooser(false);
  chooser.show();
  chooser.grab().save(dir + "/chooser.png");
  CurrentReport().AddEntry(0, 200);
  // 101 is field 1 entered in-line, which gives the Title line an in-line entry for the pictures.
  CurrentReport().AddEntry(101, 0);
  CurrentReport().AddEntry(14, 300);
  auto d = Open();
  d->resize(620, 420);
  for (int tab = 0; tab < 5; ++tab) {
    d->PageControl1()->setCurrentIndex(tab);
    // Pending events are processed so each newly current tab is laid out before it is grabbed.
    QApplication::processEvents();
    d->grab().save(QString("%1/tab%2.png").arg(dir).arg(tab));
  }
  // The other paper shapes, turned.
  Choose(*d, "OrientationRG", 1);
  // The file names carry the paper-size value.
  for (int paper : {kLegal, kEnvelope10, kCustom}) {
    Choose(*d, "SizeRG", paper);
    d->grab().save(QString("%1/paper%2.png").arg(dir).arg(paper));
  }
}

}  // namespace
}  // namespace quillary::printing
