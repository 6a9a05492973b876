// Filter conditions: evaluation of one value, filter.dat and ".flt" bytes
// against hand-written fixtures, damaged files, and the pass over a record
// store (marks, views, letter counts, a record another process holds).
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>

#include "selection/filter.h"
#include "shell/options.h"
#include "shell/templates.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary::selection {
namespace {

// Builds a set condition on field 2, then runs ReadValues with the given locale and date format.
// This fills the parsed fields (NumbersValid, DatesValid, Date1 and so on) that Holds relies on.
TFilter Condition(uint8_t kind, uint8_t op, QString v1, QString v2 = {}, QStringList values = {}, int dateFormat = 0,
                  const QLocale& locale = QLocale::c()) {
  TFilter f;
  f.FieldPos = 2;
  f.ValueKind = kind;
  f.NotSet = 0;
  f.Operator = op;
  f.Value1 = std::move(v1);
  f.Value2 = std::move(v2);
  f.Values = std::move(values);
  ReadValues(f, ValueReader(locale, dateFormat));
  return f;
}

// One row of the evaluation table. locale and dateFormat must match those passed to Condition,
// because Holds reads the field value through its own ValueReader built from them.
struct EvalCase {
  const char* name;
  TFilter f;
  FieldValue x;
  bool holds;
  QLocale locale = QLocale::c();
  int dateFormat = 0;
};

// Each helper fills only one part of FieldValue: text, number or date. An empty FieldValue{} has
// no date.
FieldValue Text(const char* s) { return FieldValue{s, 0, std::nullopt}; }
FieldValue Num(double n) { return FieldValue{{}, n, std::nullopt}; }
FieldValue Day(int y, int m, int d) { return FieldValue{{}, 0, QDate(y, m, d)}; }

TEST(FilterEvaluation, Table) {
  const QLocale us(QLocale::English, QLocale::UnitedStates), de(QLocale::German, QLocale::Germany);
  // NotSet is set after the values are read. The case below expects it to pass any value.
  TFilter unset = Condition(vkText, opEqual, "X");
  unset.NotSet = 1;
  // The cases show the following rules. Text compares without case. Between is exclusive at both
  // ends, and when both bounds read as numbers it compares text as numbers, so "9" fails 10..20.
  // Date text compares as a date only when the field text reads as a date. An unreadable numeric
  // value counts as 0 and an unreadable date as 01/01/2001. Blank One Of lines choose nothing.
  // Numbers follow the locale's separators.
  const std::vector<EvalCase> cases = {
      {"= ABC matches abc", Condition(vkText, opEqual, "ABC"), Text("abc"), true},
      {"= ABC matches Abc", Condition(vkText, opEqual, "ABC"), Text("Abc"), true},
      {"= abc typed lower matches ABC", Condition(vkText, opEqual, "abc"), Text("ABC"), true},
      {"= ABC not ABD", Condition(vkText, opEqual, "ABC"), Text("ABD"), false},
      {"Between 10 20 on text 15 (numbers, not text order)", Condition(vkText, opBetween, "10", "20"), Text("15"),
       true},
      {"Between 10 20 on text 9 (text order would pass)", Condition(vkText, opBetween, "10", "20"), Text("9"),
       false},
      {"Between 10 20 excludes 10", Condition(vkText, opBetween, "10", "20"), Text("10"), false},
      {"Between 10 20 excludes 20", Condition(vkText, opBetween, "10", "20"), Text("20"), false},
      {"< date value, date text compared as date", Condition(vkText, opLess, "02/01/1998"), Text("12/31/1997"),
       true},
      {"> date value, date text later by date, earlier as text", Condition(vkText, opGreater, "02/01/1998"),
       Text("10/01/1997"), false},
      {"> date value, non-date text compared as text", Condition(vkText, opGreater, "02/01/1998"), Text("apple"),
       true},
      {"< date value, non-date text compared as text", Condition(vkText, opLess, "02/01/1998"), Text("apple"),
       false},
      {"numeric > unreadable value reads as 0", Condition(vkNumeric, opGreater, "abc"), Num(0.5), true},
      {"numeric < unreadable value reads as 0", Condition(vkNumeric, opLess, "abc"), Num(0.5), false},
      {"numeric >= 2.5", Condition(vkNumeric, opGreaterEqual, "2.5"), Num(2.5), true},
      {"unset condition restricts nothing", unset, Text("anything"), true},
      {"One Of with blank lines: listed entry", Condition(vkText, opOneOf, "", "", {"", "News", "  ", "Sport"}),
       Text("SPORT"), true},
      {"One Of with blank lines: empty field not chosen by them",
       Condition(vkText, opOneOf, "", "", {"", "News", "  "}), Text(""), false},
      {"One Of numbers", Condition(vkNumeric, opOneOf, "", "", {"1", "3"}), Num(3), true},
      {"One Of dates", Condition(vkDate, opOneOf, "", "", {"04/03/1998"}), Day(1998, 4, 3), true},
      {"en_US 1,234.5 is a number", Condition(vkNumeric, opEqual, "1,234.5", {}, {}, 0, us), Num(1234.5), true, us},
      {"de_DE 1.234,5 is a number", Condition(vkNumeric, opEqual, "1.234,5", {}, {}, 0, de), Num(1234.5), true, de},
      {"de_DE text 2,5 between 2 and 3", Condition(vkText, opBetween, "2", "3", {}, 0, de), Text("2,5"), true, de},
      {"FilterDateFormat 1 reads 03/04/1998 as 3 April",
       Condition(vkDate, opEqual, "03/04/1998", {}, {}, 1), Day(1998, 4, 3), true, QLocale::c(), 1},
      {"FilterDateFormat 0 reads 03/04/1998 as 4 March", Condition(vkDate, opEqual, "03/04/1998"),
       Day(1998, 3, 4), true},
      {"FilterDateFormat 2 reads 1998/04/03", Condition(vkDate, opEqual, "1998/04/03", {}, {}, 2), Day(1998, 4, 3),
       true, QLocale::c(), 2},
      {"date unreadable value is 01/01/01", Condition(vkDate, opEqual, "soon"), Day(2001, 1, 1), true},
      {"empty date field is before any date", Condition(vkDate, opLess, "01/01/1950"), FieldValue{}, true},
  };
  // Each case is checked with a reader built from its own locale and format. Its name is printed
  // on failure.
  for (const EvalCase& c : cases)
    EXPECT_EQ(Holds(c.f, c.x, ValueReader(c.locale, c.dateFormat)), c.holds) << c.name;
}

TEST(FilterEvaluation, ValuesAreUpperCasedAndReadOnce) {
  // In the C locale "1,5" does not read as a number, so NumbersValid is false even though "x" is
  // upper-cased to "X".
  TFilter f = Condition(vkText, opBetween, "1,5", "x");
  EXPECT_EQ(f.Value2, "X");
  EXPECT_FALSE(f.NumbersValid);  // both must read
  // Date text in format 0 reads month first, so "12/31/1999" parses and "13/01/1999" does not.
  TFilter g = Condition(vkText, opLess, "12/31/1999");
  EXPECT_TRUE(g.DatesValid);
  EXPECT_EQ(g.Date1, QDate(1999, 12, 31));
  EXPECT_FALSE(ValueReader(QLocale::c(), 0).Date("13/01/1999"));
  // A second decimal point makes the number unreadable.
  EXPECT_FALSE(ValueReader(QLocale::c(), 1).Number("1.2.3"));
}

// ------------------------------------------------------------------ files

// Two conditions written by hand: Title "= NEWS"; Date Between with an
// unset One Of list of two entries on Category 1.
QByteArray Fixture() {
  QByteArray b;
  b += char(1);                                        // list-begin
  b += QByteArray("\x02\x01\x00\x02", 4);              // Title, text, set, "="
  b += QByteArray("\x06\x04NEWS", 6);                  // Value1
  b += QByteArray("\x06\x00", 2);                      // Value2 ""
  b += QByteArray("\x01\x00", 2);                      // no entries
  b += QByteArray("\x04\x01\x01\x06", 4);              // Category 1, text, unset, One Of
  b += QByteArray("\x06\x00\x06\x00", 4);              // two empty values
  b += QByteArray("\x01\x06\x01" "A" "\x06\x02" "BC" "\x00", 9);
  b += char(0);                                        // end-of-list
  return b;
}

TEST(FilterFile, HandWrittenFixtureReadsRightAndWritesTheSameBytes) {
  TFilterList l;
  ASSERT_TRUE(l.ReadBytes(Fixture()));
  ASSERT_EQ(l.Count(), 2);
  EXPECT_EQ(l.At(0).FieldPos, 2);
  EXPECT_EQ(l.At(0).Operator, opEqual);
  EXPECT_EQ(l.At(0).NotSet, 0);
  EXPECT_EQ(l.At(0).Value1, "NEWS");
  EXPECT_EQ(l.At(1).FieldPos, 4);
  EXPECT_EQ(l.At(1).NotSet, 1);
  EXPECT_EQ(l.At(1).Values, QStringList({"A", "BC"}));
  // Writing the list back must reproduce the fixture byte for byte.
  EXPECT_EQ(l.Bytes(), Fixture());
  // IndexOfField gives the condition's index for a field position, or -1 when no condition names
  // it.
  EXPECT_EQ(l.IndexOfField(4), 1);
  EXPECT_EQ(l.IndexOfField(5), -1);
}

TEST(FilterFile, DamagedFilesGiveAnEmptyList) {
  // Byte 1 is the first condition's field position, per the Fixture comments. Bytes 2 and 4 are
  // its kind and operator.
  auto withField = [](char pos) {
    QByteArray b = Fixture();
    b[1] = pos;
    return b;
  };
  QByteArray badOperator = Fixture();
  badOperator[4] = 9;
  QByteArray badKind = Fixture();
  badKind[2] = 2;
  QByteArray twice = Fixture();
  twice[15] = 2;  // the second condition names Title again
  // Checks that byte 15 really is the second condition's field, so "field twice" fails for the
  // repeated Title and not for a shifted byte.
  ASSERT_EQ(Fixture()[15], 4);
  const std::vector<std::pair<const char*, QByteArray>> damaged = {
      {"truncated", Fixture().left(20)},
      {"field 0", withField(0)},
      {"field 1", withField(1)},
      {"field 16 (memo)", withField(16)},
      {"field 18 (picture)", withField(18)},
      {"field 99", withField(99)},
      {"operator 9", badOperator},
      {"kind 2", badKind},
      {"field twice", twice},
      {"noise", QByteArray("\x01\x07\xff\x13\x42garbage\x0c\xff\xff\xff\x7f", 20)},
      {"empty", QByteArray()},
  };
  for (const auto& [name, bytes] : damaged) {
    TFilterList l;
    // A condition is added before reading, so a Count of 0 shows that a failed read also empties
    // the list.
    l.AddCondition(3);
    EXPECT_FALSE(l.ReadBytes(bytes)) << name;
    EXPECT_EQ(l.Count(), 0) << name;
  }
}

TEST(FilterFile, UserFilterAndTemplatesThroughTheirFiles) {
  test::TempHome home;
  test::ScriptedMessages msgs;
  test::UseRecordStoreIn(home.path());
  InstallFilterHooks();
  TFilterList& l = Filters();
  l.Clear();
  l.AddCondition(6);
  // SetCondition upper-cases the value: "web" is stored as "WEB".
  l.SetCondition(0, "web", "", vkText, opGreaterEqual);
  ASSERT_TRUE(l.SaveUserFilter());
  l.Clear();
  l.LoadUserFilter();
  ASSERT_EQ(l.Count(), 1);
  EXPECT_EQ(l.At(0).Value1, "WEB");
  // A template holds the same bytes; loading it replaces the list.
  ASSERT_TRUE(FilterTemplates().AddTemplate("Web"));
  l.Clear();
  ASSERT_TRUE(FilterTemplates().LoadTemplate("Web"));
  EXPECT_EQ(l.Bytes(), test::ReadAll(Opt().SettingsFile(kFilterFile)));
  // filter.dat that cannot be written: the message, the old file stays.
  QDir(Opt().SettingsDir).mkdir("blocked");
  Opt().SettingsDir += "/blocked/missing";
  EXPECT_FALSE(l.SaveUserFilter());
  EXPECT_EQ(msgs.Texts(), QStringList{text::kSaveFailed});
  // Clears the templates, their content handlers and the database, which are shared by every test
  // in the process.
  FilterTemplates().Clear();
  FilterTemplates().SetContentHandlers({}, {});
  tables::Db().Reset();
}

// ------------------------------------------------------------ the pass

// 36 records titled "A0", "B1", ... "F5", "A6", ... (six per letter A..F),
// sorted by title; the conditions keep the titles strictly between "B" and
// "D": the twelve starting with B or C.
class FilterApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::UseRecordStoreIn(home.path());
    InstallFilterHooks();
    ASSERT_TRUE(tables::OpenDatabase());
    dbase::Table& t = tables::Db().Data;
    // The i-th record appended is titled Title(i), so physical record numbers follow i.
    for (int i = 0; i < 36; ++i) {
      t.Append();
      t.SetText(test::kTitlePos, Title(i));
      t.Post();
    }
    tables::TIndex& ix = tables::Db().Index;
    // Creates an ascending index on the title with no secondary field.
    ix.Create(test::kTitlePos, false, 0, false);
    // Both tags exist before any test holds a record.
    ix.SetFilterState(tables::FilterState::fsNormal);
    ASSERT_TRUE(ix.ApplySort());
    ix.SetFilterState(tables::FilterState::fsFilterOff);
    ASSERT_TRUE(ix.ApplySort());
    ASSERT_TRUE(ix.SaveSort());
    SetConditions();
  }
  // The bounds "b" and "d" are stored upper-cased and are exclusive. "B1" > "B" and "C5" < "D"
  // pass, while "D3" > "D" and "A0" < "B" fail.
  static void SetConditions() {
    Filters().Clear();
    Filters().AddCondition(test::kTitlePos);
    Filters().SetCondition(0, "b", "d", vkText, opBetween);
  }
  // Filters, evaluation and the database are process-wide, so each is reset for the next test.
  void TearDown() override {
    tables::CloseDatabase();
    tables::Db().Reset();
    Filters().Clear();
    Filters().BindTable(nullptr);
    SetEvaluation(false);
  }
  // The letter cycles A..F with i, and the number is i itself: i = 0 gives "A0", i = 7 gives "B7",
  // i = 35 gives "F35".
  static std::string Title(int i) { return std::string(1, char('A' + i % 6)) + std::to_string(i); }
  static bool Passing(const std::string& title) { return title[0] == 'B' || title[0] == 'C'; }
  // Shows the state as the window does and lists the titles in view.
  std::vector<std::string> View(tables::FilterState state) {
    tables::TIndex& ix = tables::Db().Index;
    ix.SetFilterState(state);
    EXPECT_TRUE(ix.ApplySort());
    // CountLetters fills Db().Letters for the state just shown. Letter range 0 removes any letter
    // narrowing, so the loop sees the whole view.
    ix.CountLetters();
    ix.SetLetterRange(tables::Db().Data, 0);
    std::vector<std::string> titles;
    dbase::Table& t = tables::Db().Data;
    for (t.First(); !t.Eof(); t.Next()) titles.push_back(t.AsText(test::kTitlePos));
    return titles;
  }

  test::TempHome home;
  test::ScriptedMessages msgs;
};

TEST_F(FilterApplyTest, NormalViewShowsThePassingRecordsReversedTheOthersLettersCountOnlyThose) {
  int kept = -1;
  // kept comes back 0 when every record could be marked. The held-record test shows a record left
  // as it was raising it to 1.
  ASSERT_TRUE(Filters().Apply(&kept));
  EXPECT_EQ(kept, 0);
  const auto normal = View(tables::FilterState::fsNormal);
  ASSERT_EQ(normal.size(), 12u);
  for (const std::string& title : normal) EXPECT_TRUE(Passing(title)) << title;
  const tables::LetterCounts& n = tables::Db().Letters;
  EXPECT_EQ(n['B' - 'A'], 6);
  EXPECT_EQ(n['C' - 'A'], 6);
  // Letters outside B and C count nothing in the normal view.
  EXPECT_EQ(n['A' - 'A'] + n['D' - 'A'] + n['F' - 'A'], 0);
  const auto reversed = View(tables::FilterState::fsReversed);
  // The reversed view holds the 24 records that fail.
  ASSERT_EQ(reversed.size(), 24u);
  for (const std::string& title : reversed) EXPECT_FALSE(Passing(title)) << title;
  EXPECT_EQ(tables::Db().Letters['A' - 'A'], 6);
  EXPECT_EQ(tables::Db().Letters['B' - 'A'], 0);
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(FilterApplyTest, ARecordChangedSoItNoLongerMatchesLeavesTheViewWhenPosted) {
  ASSERT_TRUE(Filters().Apply());
  ASSERT_EQ(View(tables::FilterState::fsNormal).size(), 12u);
  // A cursor of its own over the same table, as the record form saves through.
  dbase::Table edit(tables::Db().Data.Directory(), tables::Db().Data.FileName());
  edit.Open();
  for (edit.First(); !edit.Eof() && edit.AsText(test::kTitlePos) != "B1"; edit.Next()) {
  }
  ASSERT_FALSE(edit.Eof());
  edit.Edit();
  edit.SetText(test::kTitlePos, "Zed");
  tables::Db().EvaluateMark(edit);
  edit.Post();
  // A record added through the browse table is evaluated by its own post.
  dbase::Table& data = tables::Db().Data;
  data.Append();
  data.SetText(test::kTitlePos, "Cherry");
  data.Post();
  const auto after = View(tables::FilterState::fsNormal);
  // The count stays at 12: "B1" renamed to "Zed" left, and "Cherry" joined.
  EXPECT_EQ(after.size(), 12u);
  EXPECT_EQ(std::count(after.begin(), after.end(), "B1"), 0);
  EXPECT_EQ(std::count(after.begin(), after.end(), "Cherry"), 1);
}

TEST_F(FilterApplyTest, UnsetEvaluationLeavesMarksButABlankMarkPasses) {
  SetEvaluation(false);
  dbase::Table& data = tables::Db().Data;
  data.Append();
  data.SetText(test::kTitlePos, "Apple");
  data.SetText(tables::kFilterMarkField, "");
  data.Post();
  // With evaluation off, the post does not test "Apple" against the conditions, yet the blank mark
  // is written as "2". "2" is the mark the held "D3" keeps while it is counted in the normal view.
  EXPECT_EQ(data.AsText(tables::kFilterMarkField), "2");
}

TEST_F(FilterApplyTest, ARecordAnotherProcessHoldsKeepsItsMarkAndIsCountedOnce) {
  // Physical record 4 is "D3": it fails the conditions but holds "2".
  tables::CloseDatabase();
  QProcess holder;
  test::HoldRecord(holder, 4);
  ASSERT_TRUE(tables::OpenDatabase());
  SetConditions();
  int kept = 0;
  ASSERT_TRUE(Filters().Apply(&kept));
  EXPECT_EQ(kept, 1);
  const auto normal = View(tables::FilterState::fsNormal);
  // The 12 passing records plus the held "D3" make 13.
  EXPECT_EQ(normal.size(), 13u);
  EXPECT_EQ(std::count(normal.begin(), normal.end(), "D3"), 1);
  // The holder is killed and waited for so the file is free for TearDown.
  holder.kill();
  holder.waitForFinished();
}

}  // namespace
}  // namespace quillary::selection
