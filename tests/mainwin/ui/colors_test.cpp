// Colour schemes on screen: color.lst read when the main window is created,
// "Set Colors" opened from each of its callers and driven with clicks, the
// colour grid's marks, and "Load Color Template".
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "mainwin/color_scheme.h"
#include "mainwin/color_templates.h"
#include "mainwin/ui/color_dlg.h"
#include "mainwin/ui/color_grid.h"
#include "mainwin/ui/editors/currency_edit.h"
#include "mainwin/ui/editors/date_edit.h"
#include "mainwin/ui/editors/edit_menu.h"
#include "mainwin/ui/editors/text_edits.h"
#include "mainwin/ui/formated_button.h"
#include "mainwin/ui/letter_tabs.h"
#include "mainwin/ui/load_colors_dlg.h"
#include "mainwin/ui/main_window.h"
#include "mainwin/ui/record_commands.h"
#include "mainwin/ui/record_form.h"
#include "shell/options.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"
#include "tables/database.h"

namespace quillary {
namespace {

// Numbers that the record form's Editor and Label accessors take. Form field n is table position n
// + 1, so keywords is field 5 here and table position 6 in the main window tests.
constexpr int kKeywords = 5, kEMail = 6, kDate = 8, kCategory1 = 3, kDescription = 15;  // form field numbers

// Five passes of the event loop let queued repaints, palette changes and zero-delay timers settle
// before a test reads a widget. A single pass can leave work that the first pass queued.
void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Turns a colour-grid index into the QColor that widgets report, through the RGB value from
// PaletteColor. Expectations can then be compared directly with palette and pixel reads.
QColor Palette(int index) { return QColor::fromRgb(PaletteColor(index)); }

// A scheme unlike the defaults in every element: 15 - default.
SchemeBytes Inverted() {
  // Value-initialised, so any element the loop did not reach would read as zero rather than
  // garbage.
  SchemeBytes b{};
  // Each element becomes 15 minus its default: a default of 1 becomes 14, and a default of 15
  // becomes 0. No integer x equals 15 - x, so every element differs from its default.
  for (int n = 0; n < kSchemeElements; ++n) b[size_t(n)] = uint8_t(15 - ColorScheme::Defaults()[size_t(n)]);
  return b;
}
// Views the array as the raw color.lst contents: kSchemeElements bytes, one per element in element
// order, with nothing around them. The file tests write and compare exactly this.
QByteArray Raw(const SchemeBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), kSchemeElements); }

bool HasPixel(const QImage& image, const QColor& color) {
  // Converting to RGB32 makes every pixel one QRgb word whatever format the grab came in, so
  // scanlines can be read as arrays.
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    // The comparison below ORs in a full alpha byte because color.rgb() is opaque, so a pixel with
    // another alpha still matches its colour.
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] | 0xFF000000u) == color.rgb()) return true;
  }
  // Reached only when no pixel of the image has the colour, for example text drawn in some other
  // shade.
  return false;
}

// Runs `fn` on the next modal dialog of type Dialog; fails when none opens.
template <typename Dialog, typename Fn>
void OnNextModal(Fn fn) {
  // The zero-delay shot must be queued before the call that opens the dialog. That call blocks in
  // the dialog's own event loop, and this callback runs on that loop's first turn.
  QTimer::singleShot(0, [fn] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<Dialog*>(modal);
    // When another dialog is up, or none opened, the failure is recorded and any stray modal is
    // closed, so the blocking call returns instead of hanging the test.
    if (!dialog) {
      ADD_FAILURE() << "the expected dialog did not open";
      if (modal) modal->close();
      return;
    }
    fn(dialog);
  });
}

// Near the left end, on the indicator: a radio button takes clicks only on
// its indicator and caption.
void ClickChoice(TColorDlg* dlg, int i) {
  QRadioButton* r = dlg->Choice(i);
  // x 8 at the vertical middle stays on the indicator whatever width the layout gives the button.
  QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(8, r->height() / 2));
}

void ClickCell(TColorDlg* dlg, int index) {
  // The centre of the cell's rect is inside that cell alone, so the grid's own hit test resolves
  // the click to the given index and sets the scheme element through the dialog.
  QTest::mouseClick(dlg->Grid(), Qt::LeftButton, {}, dlg->Grid()->CellRect(index).center());
}

// Each test starts from the default scheme with an empty temporary home. Tests that need a window
// call Open, and TearDown undoes both the window and the shared database and scheme state.
class ColorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record database and color.lst both land under the per-test temporary home.
    test::UseRecordStoreIn(home.path());
    // Tips are off so no tips window shows when Open shows the main window.
    Opt().ShowTips = 0;
    // The scheme is process-wide and outlives windows. Resetting it here and in TearDown keeps one
    // test's colours out of the next.
    SetScheme(ColorScheme());
  }
  void TearDown() override {
    if (win) {
      // The window is torn down and destroyed before the shared database state is reset.
      win->Teardown();
      win.reset();
    }
    tables::Db().Reset();
    SetScheme(ColorScheme());
  }

  void Open() {
    // Three titles give the first page records, so RecordButton(1) shows a record and is not the
    // selected button.
    test::MakeTitleDatabase({"Acme", "Apex", "Birch"});
    win = std::make_unique<TForm3>();
    win->resize(900, 600);
    win->show();
    Pump();
    ASSERT_TRUE(win->DatabaseOpened());
    // At least two buttons must fit, or RecordButton(1) in ButtonImage would not exist.
    ASSERT_GE(win->PageSize(), 2);
  }

  // An unselected record button as drawn: its background at the right end
  // (no text there) and whether its text colour appears.
  QImage ButtonImage() { return win->RecordButton(1)->grab().toImage(); }
  QColor ButtonBackground() {
    const QImage img = ButtonImage();
    // Five pixels in from the right and four down lands on background, away from the centred text.
    return img.pixelColor(img.width() - 5, 4);
  }
  QWidget* Editor(int n) { return win->RecordForm()->Editor(n); }
  QColor EditorBase(int n) {
    QWidget* w = Editor(n);
    // Composite editors paint through an inner QLineEdit, so that one's palette is read. A bare
    // QLineEdit is read directly.
    if (auto* l = w->findChild<QLineEdit*>(); l && !qobject_cast<QLineEdit*>(w)) w = l;
    return w->palette().color(QPalette::Active, QPalette::Base);
  }
  TEditMenu* Menu(bool lookup) {
    // Lookup editors' menus are the ones with EditList1 set. This returns the first menu of the
    // asked kind, or nullptr when the form has none.
    for (TEditMenu* m : win->RecordForm()->findChildren<TEditMenu*>())
      if ((m->EditList1 != nullptr) == lookup) return m;
    return nullptr;
  }
  // Every element where the window applies it.
  void ExpectOnScreen(const ColorScheme& e) {
    auto rgb = [&](int element) { return QColor::fromRgb(e.Rgb(element)); };
    // Each check reads the element where the window applies it. Buttons and labels are read from
    // grabbed pixels, and the editors and panes from their palettes.
    EXPECT_EQ(ButtonBackground(), rgb(element::RecordButtonBg));
    EXPECT_TRUE(HasPixel(ButtonImage(), rgb(element::RecordButtonText)));
    const QImage label = win->RecordForm()->Label(kKeywords)->grab().toImage();
    EXPECT_TRUE(HasPixel(label, rgb(element::LabelsText)));
    // One pixel in from the right on the top row is label background, clear of its text.
    EXPECT_EQ(label.pixelColor(label.width() - 2, 1), rgb(element::LabelsBg));
    // "Z" has no records.
    EXPECT_EQ(win->LetterTabs()->Tab('Z')->TextColor(), rgb(element::EmptyTabText));
    EXPECT_EQ(win->LetterTabs()->Tab('Z')->BackgroundColor(), rgb(element::EmptyTabBg));
    // The keywords, category and date editors all take the single-line background, whatever kind
    // of editor each is.
    EXPECT_EQ(EditorBase(kKeywords), rgb(element::LineBg));
    EXPECT_EQ(EditorBase(kCategory1), rgb(element::LineBg));
    EXPECT_EQ(EditorBase(kDate), rgb(element::LineBg));
    EXPECT_EQ(Editor(kKeywords)->palette().color(QPalette::Text), rgb(element::LineText));
    EXPECT_EQ(EditorBase(kDescription), rgb(element::MemoBg));
    EXPECT_EQ(Editor(kDescription)->palette().color(QPalette::Text), rgb(element::MemoText));
    EXPECT_EQ(win->centralWidget()->palette().color(QPalette::Window), rgb(element::WindowBg));
    EXPECT_EQ(win->SpeedBar()->palette().color(QPalette::Window), rgb(element::SpeedBar));
    EXPECT_EQ(win->ListPane()->palette().color(QPalette::Window), rgb(element::ListPane));
    EXPECT_EQ(win->RightPane()->palette().color(QPalette::Window), rgb(element::RightPane));
    EXPECT_EQ(win->RecordForm()->Pages()->widget(0)->palette().color(QPalette::Window), rgb(element::FormPages));
    EXPECT_EQ(win->RecordNumberLabel()->palette().color(QPalette::Window), rgb(element::RecordSpeedBar));
    // The status label has no element of its own: its text takes the labels' text colour.
    EXPECT_EQ(win->StatusLabel()->palette().color(QPalette::WindowText), rgb(element::LabelsText));
  }
  std::optional<QByteArray> SchemeFile() {
    // nullopt tells an absent file from an empty one, so a test can assert that the file was never
    // written.
    if (!QFile::exists(SchemeFilePath())) return std::nullopt;
    return test::ReadAll(SchemeFilePath());
  }

  // test::TempHome comes first, so it is built before and destroyed after the messages stub and
  // the window.
  test::TempHome home;
  test::ScriptedMessages messages;
  std::unique_ptr<TForm3> win;
};

TEST_F(ColorsTest, TheSchemeFileColoursTheWindow) {
  SchemeBytes badByte = Inverted();
  // One byte the loader does not keep for that element. The expected scheme below has the default
  // there and the inverted value everywhere else, so the bad byte costs only its own element.
  badByte[element::RecordButtonBg] = 0x20;
  SchemeBytes badExpected = Inverted();
  badExpected[element::RecordButtonBg] = ColorScheme::Defaults()[element::RecordButtonBg];
  struct Case {
    const char* what;
    std::optional<QByteArray> file;
    SchemeBytes expected;
  } cases[] = {
      {"missing", std::nullopt, ColorScheme::Defaults()},
      {"27 bytes", Raw(Inverted()), Inverted()},
      {"26 bytes", Raw(Inverted()).left(26), ColorScheme::Defaults()},
      {"a byte 0x20", Raw(badByte), badExpected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before each case, so a scheme the previous case's window loaded does not stand in for
    // a missing or short file.
    SetScheme(ColorScheme());
    QFile::remove(SchemeFilePath());
    // Writes the case's bytes, or leaves no file for the "missing" case.
    if (c.file) ASSERT_TRUE(test::WriteAll(SchemeFilePath(), *c.file));
    // The window reads color.lst when it is created and shown, so each case needs a window of its
    // own.
    Open();
    ExpectOnScreen(ColorScheme(c.expected));
    // The window is torn down inside the loop because each Open builds a new one. The fixture's
    // TearDown would see only the last.
    win->Teardown();
    win.reset();
    tables::Db().Reset();
    // Opening the window never writes the file.
    EXPECT_EQ(SchemeFile(), c.file);
  }
}

TEST_F(ColorsTest, AChangeOfSchemeRepaintsEverythingAndDisabledEditorsKeepTheSystemColours) {
  Open();
  // Setting the scheme on an open window is enough; the pumped events then repaint every element.
  SetScheme(ColorScheme(Inverted()));
  Pump();
  ExpectOnScreen(ColorScheme(Inverted()));

  // The application palette's active base is the system colour that disabled editors must keep.
  const QColor systemBase = QApplication::palette().color(QPalette::Active, QPalette::Base);
  win->RecordForm()->SetEditorsState(false);
  EXPECT_EQ(EditorBase(kKeywords), systemBase);
  EXPECT_EQ(EditorBase(kDescription), systemBase);
  // A scheme change while the editors are disabled must not reach them yet.
  SetSchemeElement(element::LineBg, 4);
  EXPECT_EQ(EditorBase(kKeywords), systemBase);
  // Re-enabling applies the current scheme, including the change made while disabled: LineBg index
  // 4.
  win->RecordForm()->SetEditorsState(true);
  EXPECT_EQ(EditorBase(kKeywords), Palette(4));

  // The find mark stays yellow on red.
  win->RecordForm()->HighlightField(kKeywords, 0, 0);
  EXPECT_EQ(EditorBase(kKeywords), QColor(Qt::red));
  EXPECT_EQ(Editor(kKeywords)->palette().color(QPalette::Text), QColor(Qt::yellow));
}

TEST_F(ColorsTest, EveryCallerOpensItsTitleChoicesAndRange) {
  Open();
  // Constructed here so its address can be sent through ColorRequested in the last case.
  TCurrencyEdit currency;  // no window of the form shows one; its owner asks the form
  // first is the scheme element of choice 0, and choice i edits element first + i. With labels at
  // 19, "Text Color" edits 19 and "Bgnd Color" edits 20.
  struct Case {
    const char* what;
    std::function<void()> open;
    QString title;
    QStringList choices;
    int first;
  } cases[] = {
      {"record buttons",
       [&] {
         // Triggering the action opens the dialog modally, so this call returns only after the
         // queued callback presses Escape.
         QMenu* m = win->RecordCommands()->PrepareRecordButtonPopup(1);
         for (QAction* a : m->actions())
           if (a->text() == "C&olor...") a->trigger();
       },
       "Record Buttons",
       {"Text Color", "Bgnd Color", "Selected Button Text Color", "Selected Button Bgnd Color"},
       0},
      {"labels",
       [&] {
         for (QAction* a : win->RecordForm()->LabelPopup()->actions())
           if (a->text() == "&Color...") a->trigger();
       },
       "Labels",
       {"Text Color", "Bgnd Color"},
       19},
      {"one-line edit",
       [&] {
         // Prepare binds the shared menu to the editor it acts for before Color1 fires, which
         // decides the single-line or multi-line range.
         Menu(false)->Prepare(Editor(kKeywords));
         Menu(false)->Color1->trigger();
       },
       "Single-Line Fields",
       {"Text Color", "Bgnd Color"},
       15},
      {"lookup",
       [&] {
         // Lookup editors own a separate menu, found by its EditList1.
         Menu(true)->Prepare(Editor(kCategory1));
         Menu(true)->Color1->trigger();
       },
       "Single-Line Fields",
       {"Text Color", "Bgnd Color"},
       15},
      {"date edit", [&] { qobject_cast<TDateEdit*>(Editor(kDate))->Color1->trigger(); }, "Single-Line Fields",
       {"Text Color", "Bgnd Color"}, 15},
      {"e-mail edit", [&] { qobject_cast<TEMailEdit*>(Editor(kEMail))->Color1->trigger(); }, "Single-Line Fields",
       {"Text Color", "Bgnd Color"}, 15},
      {"memo",
       [&] {
         Menu(false)->Prepare(Editor(kDescription));
         Menu(false)->Color1->trigger();
       },
       "Multi-Line Fields",
       {"Text Color", "Bgnd Color"},
       17},
      {"number edit", [&] { emit win->RecordForm()->ColorRequested(&currency); }, "Currency Fields",
       {"Positive Color", "Negative Color", "Bgnd Color"}, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from defaults, so the range check below can compare against ColorScheme().
    SetScheme(ColorScheme());
    bool opened = false;
    // Queued before c.open() for the reason given at OnNextModal.
    OnNextModal<TColorDlg>([&](TColorDlg* dlg) {
      opened = true;
      EXPECT_EQ(dlg->windowTitle(), "Set Colors");
      EXPECT_EQ(dlg->Choices()->title(), c.title);
      QStringList shown;
      for (int i = 0; i < dlg->ChoiceCount(); ++i) shown << dlg->Choice(i)->text();
      EXPECT_EQ(shown, c.choices);
      // Choice i edits element first + i, and the grid marks its colour.
      for (int i = 0; i < dlg->ChoiceCount(); ++i) {
        // The grid marks the element's current colour, then cell 13 sets it. For labels, choice 1
        // moves element 20 from its default to 13.
        ClickChoice(dlg, i);
        EXPECT_EQ(dlg->Grid()->Selected(), Scheme().Element(c.first + i));
        ClickCell(dlg, 13);
        EXPECT_EQ(Scheme().Element(c.first + i), 13);
      }
      // Nothing outside the range moved.
      for (int n = 0; n < kSchemeElements; ++n) {
        if (n < c.first || n >= c.first + dlg->ChoiceCount()) {
          EXPECT_EQ(Scheme().Element(n), ColorScheme().Element(n)) << n;
        }
      }
      // Escape cancels, so the blocking open in c.open() returns.
      QTest::keyClick(dlg, Qt::Key_Escape);
    });
    c.open();
    Pump();
    EXPECT_TRUE(opened);
    // Equal to defaults after the cancel: the dialog put back every element its clicks had
    // changed.
    EXPECT_EQ(Scheme(), ColorScheme());
  }
  // Cancelled dialogs never write color.lst, so after all eight callers the file is still absent.
  EXPECT_FALSE(SchemeFile());
}

TEST_F(ColorsTest, AGridClickRepaintsAtOnceAndCancelPutsTheColoursBack) {
  Open();
  // Palette 1 is the default record-button background, as the next assertion checks; palette 5 is
  // the colour the clicks pick.
  const QColor silver = Palette(1), red = Palette(5);
  ASSERT_EQ(ButtonBackground(), silver);
  QColor during;
  OnNextModal<TColorDlg>([&](TColorDlg* dlg) {
    // Choice 1 of the record-button caller is "Bgnd Color". Clicking 5, then 4, then 5 checks that
    // the last click counts and that each one repaints.
    ClickChoice(dlg, 1);
    ClickCell(dlg, 5);
    ClickCell(dlg, 4);
    ClickCell(dlg, 5);
    // Read while the dialog is still open, so this is the repaint caused by the click itself.
    during = ButtonBackground();
    QTest::mouseClick(dlg->Buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  });
  // RunColorDialog returns false when the dialog is cancelled.
  EXPECT_FALSE(RunColorDialog(color_callers::RecordButtons(), win.get()));
  Pump();
  EXPECT_EQ(during, red);
  EXPECT_EQ(ButtonBackground(), silver);
  EXPECT_FALSE(SchemeFile());

  // The window frame is a cancel too.
  OnNextModal<TColorDlg>([&](TColorDlg* dlg) {
    ClickChoice(dlg, 1);
    ClickCell(dlg, 5);
    // Closing through the frame takes the same path as Cancel.
    dlg->close();
  });
  EXPECT_FALSE(RunColorDialog(color_callers::RecordButtons(), win.get()));
  EXPECT_EQ(Scheme(), ColorScheme());

  // OK keeps the colours and writes color.lst.
  OnNextModal<TColorDlg>([&](TColorDlg* dlg) {
    ClickChoice(dlg, 1);
    ClickCell(dlg, 5);
    QTest::mouseClick(dlg->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  // True after OK with a change inside the caller's range.
  EXPECT_TRUE(RunColorDialog(color_callers::RecordButtons(), win.get()));
  Pump();
  EXPECT_EQ(ButtonBackground(), red);
  // The file holds the whole scheme: every default except the record-button background, which is
  // 5.
  SchemeBytes expected = ColorScheme::Defaults();
  expected[element::RecordButtonBg] = 5;
  EXPECT_EQ(SchemeFile(), Raw(expected));

  // Confirming without a change in the range says nothing changed.
  OnNextModal<TColorDlg>([&](TColorDlg* dlg) {
    QTest::mouseClick(dlg->Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  // The labels caller's range holds nothing that changed; the record-button change made earlier
  // lies outside it. OK therefore returns false.
  EXPECT_FALSE(RunColorDialog(color_callers::Labels(), win.get()));
}

TEST_F(ColorsTest, TheGridFramesItsCellBlackOnLightColoursAndYellowOnDark) {
  // A standalone grid with no dialog, so only its own painting and signals are under test.
  TColorGrid grid;
  grid.show();
  int picked = -1;
  // picked stays -1 until ColorClicked fires, which shows whether keys or clicks emit it.
  QObject::connect(&grid, &TColorGrid::ColorClicked, [&](int i) { picked = i; });
  // Cell 1 takes a black frame and cell 12 a yellow one.
  for (const auto& [index, frame] : {std::pair{1, QColor(Qt::black)}, std::pair{12, QColor(Qt::yellow)}}) {
    SCOPED_TRACE(index);
    grid.SetSelected(index);
    const QImage img = grid.grab().toImage();
    const QRect r = grid.CellRect(index);
    // Offsets 0 and 1 on the left, right and top edges check that the frame is two pixels thick.
    for (int d : {0, 1}) {
      EXPECT_EQ(img.pixelColor(r.left() + d, r.center().y()), frame);
      EXPECT_EQ(img.pixelColor(r.right() - d, r.center().y()), frame);
      EXPECT_EQ(img.pixelColor(r.center().x(), r.top() + d), frame);
    }
    // The third pixel in shows the cell's own colour, so the frame is exactly two pixels.
    EXPECT_EQ(img.pixelColor(r.left() + 2, r.center().y()), Palette(index));
    // An unmarked cell has no frame of that colour.
    const QRect other = grid.CellRect(index == 1 ? 2 : 13);
    EXPECT_NE(img.pixelColor(other.left() + 1, other.center().y()), frame);
  }
  // The keys: arrows move from the marked cell, Space picks.
  grid.SetSelected(5);
  grid.setFocus();
  // Right then Down from 5 moves the mark to 5 + 1 + kColumns. The arrows only move the mark, as
  // the unchanged picked shows.
  QTest::keyClick(&grid, Qt::Key_Right);
  QTest::keyClick(&grid, Qt::Key_Down);
  EXPECT_EQ(picked, -1);
  // Space emits ColorClicked for the marked cell.
  QTest::keyClick(&grid, Qt::Key_Space);
  EXPECT_EQ(picked, 5 + 1 + TColorGrid::kColumns);
  EXPECT_EQ(grid.Selected(), picked);
  // A mouse click emits directly for the cell under it, with no Space needed.
  QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(15).center());
  EXPECT_EQ(picked, 15);
}

TEST_F(ColorsTest, TheNumberEditFollowsTheScheme) {
  TCurrencyEdit edit;
  edit.show();
  // A negative value is drawn in CurrencyNegative, palette 5 by default.
  edit.SetValue(-3);
  EXPECT_EQ(edit.ShownColor(), Palette(5));
  // Changing the elements with the edit open must recolour it without a new value being set.
  SetSchemeElement(element::CurrencyNegative, 13);
  SetSchemeElement(element::CurrencyBg, 3);
  EXPECT_EQ(edit.ShownColor(), Palette(13));
  EXPECT_EQ(edit.palette().color(QPalette::Base), Palette(3));
  // A positive value switches to the positive element's colour, palette 6 by default.
  edit.SetValue(4);
  EXPECT_EQ(edit.ShownColor(), Palette(6));
  // Read-only: the system colours.
  edit.setReadOnly(true);
  EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Active, QPalette::Base));
}

// Every test starts with a template file of three entries — Ocean (inverted), Forest (defaults
// with WindowBg 10) and Plain (defaults) — and the default scheme.
class LoadColorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings go under the temporary home, where TColorList::FilePath points.
    Opt().InitDirectories(home.path(), QString());
    QDir().mkpath(Opt().SettingsDir);
    SetScheme(ColorScheme());
    TColorList list;
    SchemeBytes forest = ColorScheme::Defaults();
    forest[element::WindowBg] = 10;
    list.Add("Ocean", Inverted());
    list.Add("Forest", forest);
    list.Add("Plain", ColorScheme::Defaults());
    ASSERT_TRUE(list.Save(TColorList::FilePath()));
    // The bytes as saved, so a test can check that the file is untouched.
    original = test::ReadAll(TColorList::FilePath());
  }
  void TearDown() override { SetScheme(ColorScheme()); }

  // Reads the names in list order, as the dialog shows them.
  QStringList Names(TLoadColorsDlg& dlg) {
    QStringList names;
    for (int i = 0; i < dlg.List()->count(); ++i) names << dlg.List()->item(i)->text();
    return names;
  }

  test::TempHome home;
  test::ScriptedMessages messages;
  QByteArray original;
};

TEST_F(LoadColorsTest, ListsTheTemplatesWithTheFirstSelected) {
  TLoadColorsDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "Load Color Template");
  EXPECT_EQ(Names(dlg), (QStringList{"Ocean", "Forest", "Plain"}));
  EXPECT_EQ(dlg.List()->currentRow(), 0);
  EXPECT_TRUE(dlg.findChild<QLabel*>() && dlg.findChild<QLabel*>()->text() == "Color Templates:");
}

TEST_F(LoadColorsTest, DeleteThenNoKeepsTheEntry) {
  TLoadColorsDlg dlg;
  // The scripted messages answer the first question with No.
  messages.answers = {MsgAnswer::No};
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Delete Selected Color Template?");
  EXPECT_EQ(messages.shown[0].kind, MsgKind::Confirmation);
  EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(Names(dlg), (QStringList{"Ocean", "Forest", "Plain"}));
}

TEST_F(LoadColorsTest, DeleteYesThenCancelWritesNothing) {
  TLoadColorsDlg dlg;
  dlg.show();
  // Row 1 is Forest. After the delete, row 1 is Plain, the entry that followed it.
  dlg.List()->setCurrentRow(1);
  messages.answers = {MsgAnswer::Yes};
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  EXPECT_EQ(Names(dlg), (QStringList{"Ocean", "Plain"}));
  EXPECT_EQ(dlg.List()->currentRow(), 1);  // the neighbour after it
  // Cancel discards the deletion: the file keeps all three templates and the scheme stays as it
  // was.
  QTest::mouseClick(dlg.CancelBtn(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(test::ReadAll(TColorList::FilePath()), original);
  EXPECT_EQ(Scheme(), ColorScheme());
}

TEST_F(LoadColorsTest, DeleteYesThenOkWritesTheRestAndAppliesTheSelection) {
  TLoadColorsDlg dlg;
  dlg.show();
  // Row 2 is Plain, the last entry, so the selection moves back to Forest.
  dlg.List()->setCurrentRow(2);
  messages.answers = {MsgAnswer::Yes};
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  // The last one deleted: the one before it is selected.
  EXPECT_EQ(dlg.List()->currentRow(), 1);
  // Ocean is chosen before OK, so the applied scheme is the inverted one.
  dlg.List()->setCurrentRow(0);
  QTest::mouseClick(dlg.OKBtn(), Qt::LeftButton);
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  TColorList back;
  ASSERT_TRUE(back.Load(TColorList::FilePath()));
  EXPECT_EQ(back.Names(), (QStringList{"Ocean", "Forest"}));
  EXPECT_EQ(Scheme().Bytes(), Inverted());
  // The delete confirmation is the only message; a successful save shows none.
  EXPECT_TRUE(messages.shown.size() == 1u);
}

TEST_F(LoadColorsTest, OkAppliesTheSelectedScheme) {
  TLoadColorsDlg dlg;
  dlg.List()->setCurrentRow(1);
  // accept() directly applies Forest, with its WindowBg of 10. With nothing deleted, the file is
  // not rewritten.
  dlg.accept();
  EXPECT_EQ(Scheme().Element(element::WindowBg), 10);
  EXPECT_EQ(test::ReadAll(TColorList::FilePath()), original);
}

TEST_F(LoadColorsTest, AFileThatCannotBeWrittenIsReported) {
  TLoadColorsDlg dlg;
  messages.answers = {MsgAnswer::Yes};
  // Deletes the first entry after the scripted Yes, so accept has a list to save.
  dlg.DeleteBtnClick();
  ASSERT_TRUE(QFile::remove(TColorList::FilePath()));
  // A directory at the file's path makes the save fail, and the error becomes the second message
  // after the delete confirmation.
  ASSERT_TRUE(QDir().mkpath(TColorList::FilePath()));  // a directory in its place
  dlg.accept();
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[1].text, "Could not Save Options to a File!");
  EXPECT_EQ(messages.shown[1].kind, MsgKind::Error);
}

}  // namespace
}  // namespace quillary
