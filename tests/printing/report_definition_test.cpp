// Report definitions against byte fixtures written from the file layout, the
// designer's numbers and field-list rules, and the page checks.
#include <gtest/gtest.h>

#include <QDir>
#include <QLocale>

#include "printing/included_fields.h"
#include "printing/report_job.h"
#include "printing/report_rec.h"
#include "printing/report_units.h"
#include "shell/tagged_stream.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary::printing {
namespace {

using test::ReadAll;
using test::WriteAll;

// Builds a file the way the layout describes it, field by field.
struct Bytes {
  // Accumulates the fixture bytes in the order the chained calls append them, so each definition
  // below reads top to bottom in the layout's item order.
  QByteArray b;
  // A text item is one length byte followed by the raw bytes. The length is cast to uint8_t, so
  // the fixtures keep every string under 256 bytes.
  Bytes& S(const QByteArray& s) {
    b += char(uint8_t(s.size()));
    b += s;
    return *this;
  }
  Bytes& U8(int v) {
    b += char(uint8_t(v));
    return *this;
  }
  // Low byte first. For example, 320 goes in as 0x40 then 0x01.
  Bytes& U16(int v) {
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
    return *this;
  }
  // Four bytes, low byte first. For example, 0x00FF8000 goes in as 00 80 FF 00.
  Bytes& I32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
    return *this;
  }
};

// Every item off its default: centimetres, A4 landscape, a UTF-8 title, a
// head of width 300 and an in-line entry for field 5.
QByteArray FullDefinition(const QByteArray& name = "Weekly") {
  // The name is a parameter so the list tests can place several definitions with different names
  // in one report.dat.
  Bytes d;
  d.S(name);                                       // 1
  d.I32(1).I32(1).I32(1).I32(1);                   // 2
  d.S("21");                                       // 3
  d.S("Times New Roman");                          // 4
  d.U8(0x05);                                      // 5 bold underline
  d.I32(12);                                       // 6
  d.S("2.54").S("3").S("1.27").S("2").S("29.7").S("21");  // 7
  d.I32(2).I32(1);                                 // 8
  d.S("\xC3\x9C" "bersicht");                      // 9 "Übersicht"
  d.I32(1).I32(1);                                 // 10
  d.U8(1);                                         // 11
  d.I32(0x00FF8000);                               // 12
  d.U8(1);                                         // 13
  // Each entry is two 16-bit words, each biased by 20. Here 23 reads back as field 3 and 320 as
  // width 300.
  d.U16(3 + 20).U16(300 + 20);                     // 14 head: field 3, width 300
  // The low word 125 less the bias is 105, which is field 5 plus the in-line offset of 100. The
  // width word 20 reads back as width 0.
  d.U16(125).U16(20);                              //    in-line: field 5
  d.U8(0);                                         // 15
  return d.b;
}

class ReportDefinition : public ::testing::Test {
 protected:
  void SetUp() override {
    // The C locale is set so number text uses '.' as the separator. The shared current report is
    // reset because every test here can read or change that one global definition.
    QLocale::setDefault(QLocale::c());
    CurrentReport() = TReportRec();
  }
  // Reset again so the next test never starts from what this one left in the global definition.
  void TearDown() override { CurrentReport() = TReportRec(); }
  // Every file the tests write goes under the temporary home, so nothing outside it is touched.
  QString File(const QString& name) const { return QDir(home_.path()).filePath(name); }
  test::TempHome home_;
};

TEST_F(ReportDefinition, FullFixtureReadsEveryItemAndWritesBackByteForByte) {
  const QByteArray fixture = FullDefinition();
  StreamReader r(fixture);
  TReportRec rec;
  rec.ReadData(r);
  EXPECT_EQ(rec.Name, "Weekly");
  EXPECT_EQ(rec.FieldNames, 1);
  EXPECT_EQ(rec.Layout, 1);
  EXPECT_EQ(rec.Grid, 1);
  EXPECT_EQ(rec.Totals, 1);
  EXPECT_EQ(rec.Reserved, "21");
  EXPECT_EQ(rec.FontName, "Times New Roman");
  EXPECT_EQ(rec.FontStyle, 5);
  EXPECT_EQ(rec.FontSize, 12);
  EXPECT_EQ(rec.LeftMargin, "2.54");
  EXPECT_EQ(rec.RightMargin, "3");
  EXPECT_EQ(rec.TopMargin, "1.27");
  EXPECT_EQ(rec.BottomMargin, "2");
  EXPECT_EQ(rec.PageHeight, "29.7");
  EXPECT_EQ(rec.PageWidth, "21");
  EXPECT_EQ(rec.PaperSize, 2);
  EXPECT_EQ(rec.Orientation, 1);
  EXPECT_EQ(rec.Title, QString::fromUtf8("Übersicht"));
  EXPECT_EQ(rec.TitleOption, 1);
  EXPECT_EQ(rec.PageNumbers, 1);
  EXPECT_EQ(rec.Units, 1);
  EXPECT_EQ(rec.FontColor, 0x00FF8000u);
  ASSERT_EQ(rec.EntryCount(), 2);
  EXPECT_EQ(rec.EntryField(0), 3);
  EXPECT_EQ(rec.EntryWidth(0), 300);
  EXPECT_FALSE(rec.EntryInLine(0));
  EXPECT_EQ(rec.EntryField(1), 5);
  EXPECT_EQ(rec.EntryWidth(1), 0);
  EXPECT_TRUE(rec.EntryInLine(1));
  // With nothing left over, ReadData has consumed the whole definition, including its closing
  // byte.
  EXPECT_TRUE(r.AtEnd());

  StreamWriter w;
  rec.WriteData(w);
  // Writing back the record that was read must give exactly the fixture's bytes, so no item is
  // normalised or reordered on the way through.
  EXPECT_EQ(w.Bytes(), fixture);

  // rep.dat holds the one definition and nothing else.
  ASSERT_TRUE(WriteAll(File("rep.dat"), fixture));
  // LoadCurrentReport fills the global definition. SaveCurrentReport then writes that same global
  // back out.
  LoadCurrentReport(File("rep.dat"));
  EXPECT_EQ(CurrentReport().Title, rec.Title);
  ASSERT_TRUE(SaveCurrentReport(File("rep2.dat")));
  EXPECT_EQ(ReadAll(File("rep2.dat")), fixture);
}

TEST_F(ReportDefinition, FreshDefinitionIsTheSeventyBytesOfItsDefaults) {
  Bytes d;
  // The sizes add up to 70: 1+16+3+6+1+4 gives 31, the four margins add 8 to make 39, the page
  // texts add 7 to make 46, and 8+1+8+1+4+1+1 brings the total to 70.
  d.S("").I32(0).I32(0).I32(0).I32(0).S("20").S("Arial").U8(0).I32(10);
  d.S("1").S("1").S("1").S("1").S("8.5").S("11").I32(0).I32(0).S("").I32(0).I32(2).U8(0).I32(0).U8(1).U8(0);
  StreamWriter w;
  TReportRec().WriteData(w);
  EXPECT_EQ(w.Bytes().size(), 70);
  EXPECT_EQ(w.Bytes(), d.b);
}

TEST_F(ReportDefinition, ReportDatOfTwoTemplatesLoadsFindsAndSavesUnchanged) {
  // report.dat holds a leading byte 1, the definitions back to back, and a closing zero byte. The
  // two names differ only in case.
  const QByteArray file = QByteArray(1, '\x01') + FullDefinition("Alpha") + FullDefinition("alpha") + QByteArray(1, '\0');
  ASSERT_TRUE(WriteAll(File("report.dat"), file));
  TReportList list;
  list.Load(File("report.dat"));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Find("Alpha"), 0);
  EXPECT_EQ(list.Find("alpha"), 1);
  // Find matches names exactly. "alpha" finds the second template rather than the first, and
  // "ALPHA" finds nothing.
  EXPECT_EQ(list.Find("ALPHA"), -1);
  EXPECT_EQ(list.At(1).EntryCount(), 2);
  ASSERT_TRUE(list.Save(File("copy.dat")));
  EXPECT_EQ(ReadAll(File("copy.dat")), file);
  // Deleting index 0 shifts the remaining template down to index 0.
  list.Delete(0);
  EXPECT_EQ(list.At(0).Name, "alpha");
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ReportDefinition, TemplateListKeepsTheTemplatesReadWholeBeforeDamage) {
  QByteArray file = QByteArray(1, '\x01') + FullDefinition("One") + FullDefinition("Two");
  // Chopping 10 bytes takes off the second definition's closing byte, its two entries and the byte
  // before them, so that definition is incomplete.
  file.chop(10);
  ASSERT_TRUE(WriteAll(File("report.dat"), file));
  TReportList list;
  list.Load(File("report.dat"));
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.At(0).Name, "One");
  // Loading a missing file leaves the list empty rather than keeping the earlier templates.
  list.Load(File("missing.dat"));
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ReportDefinition, FileCutInsideTheMarginsKeepsWhatCameBeforeWithAnEmptyFieldList) {
  const QByteArray full = FullDefinition();
  // Up to the left margin and the length byte of the right margin.
  const int cut = full.indexOf("2.54") + 4 + 1;
  // The cut falls just after the right margin's length byte, so the file stops in the middle of
  // that item.
  ASSERT_TRUE(WriteAll(File("rep.dat"), full.left(cut)));
  TReportRec& cur = CurrentReport();
  // These two changes show what survives the cut read. The entry list comes out empty, the items
  // read before the cut take the file's values, and the item that was cut keeps "0.5".
  cur.AddEntry(1, 200);
  cur.RightMargin = "0.5";
  LoadCurrentReport(File("rep.dat"));
  EXPECT_EQ(cur.EntryCount(), 0);
  EXPECT_EQ(cur.Name, "Weekly");
  EXPECT_EQ(cur.FontSize, 12);
  EXPECT_EQ(cur.LeftMargin, "2.54");
  EXPECT_EQ(cur.RightMargin, "0.5");
  // The items after the cut keep the values the record already held, which here are the defaults
  // from SetUp.
  EXPECT_EQ(cur.PageWidth, "11");
  EXPECT_EQ(cur.Units, 0);
}

TEST_F(ReportDefinition, MissingRepDatKeepsTheDefinitionSilently) {
  // Recording messages shows that a missing file produces no dialog at all.
  test::ScriptedMessages msgs;
  CurrentReport().Title = "kept";
  LoadCurrentReport(File("none.dat"));
  EXPECT_EQ(CurrentReport().Title, "kept");
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(ReportDefinition, DamagedValuesReadAsTheirDefaults) {
  Bytes d;
  // The out-of-range values read back as their defaults: 2, 7 and -1 become 0, and a font size of
  // 0 becomes 10. A Totals of 1 and a style of 0x03 are kept.
  d.S("x").I32(2).I32(7).I32(uint32_t(-1)).I32(1).S("20").S("Arial").U8(0x03).I32(0);
  // Paper size 9, orientation 2 and title option 5 read back as 0. Page numbers 3 reads back as 2,
  // units 4 as 0, and the colour 0xFF0000FF as 0.
  d.S("1").S("1").S("1").S("1").S("8.5").S("11").I32(9).I32(2).S("").I32(5).I32(3).U8(4).I32(0xFF0000FF);
  d.U8(1);
  d.U16(60 + 20).U16(100 + 20);   // field 60: dropped
  d.U16(160 + 20).U16(20);        // in-line field 60: dropped
  d.U16(10).U16(20);              // below the bias: dropped
  // A width word below the bias gives width 0 rather than a wrapped value.
  d.U16(16 + 20).U16(5);          // field 16, width below the bias: 0
  d.U16(116 + 20).U16(20);        // in-line field 16
  d.U8(0);
  StreamReader r(d.b);
  TReportRec rec;
  rec.ReadData(r);
  EXPECT_EQ(rec.FieldNames, 0);
  EXPECT_EQ(rec.Layout, 0);
  EXPECT_EQ(rec.Grid, 0);
  EXPECT_EQ(rec.Totals, 1);
  EXPECT_EQ(rec.FontStyle, 0x03);
  EXPECT_EQ(rec.FontSize, 10);
  EXPECT_EQ(rec.PaperSize, 0);
  EXPECT_EQ(rec.Orientation, 0);
  EXPECT_EQ(rec.TitleOption, 0);
  EXPECT_EQ(rec.PageNumbers, 2);
  EXPECT_EQ(rec.Units, 0);
  EXPECT_EQ(rec.FontColor, 0u);
  ASSERT_EQ(rec.EntryCount(), 2);
  EXPECT_EQ(rec.EntryField(0), 16);
  EXPECT_EQ(rec.EntryWidth(0), 0);
  EXPECT_TRUE(rec.EntryInLine(1));
}

TEST_F(ReportDefinition, LongTextsAreCutOnACharacterBoundaryAndWidthsCapped) {
  TReportRec rec;
  // 200 characters of two bytes each make 400 bytes, which is more than one length byte can hold.
  rec.Title = QString(200, QChar(0xE9));  // two bytes each
  rec.AddEntry(1, 70000);
  StreamWriter w;
  rec.WriteData(w);
  StreamReader r(w.Bytes());
  TReportRec back;
  back.ReadData(r);
  // 127 characters make 254 bytes. That is the most that fits in one length byte without splitting
  // a two-byte character.
  EXPECT_EQ(back.Title, QString(127, QChar(0xE9)));
  EXPECT_EQ(back.EntryWidth(0), kMaxEntryWidth);
}

TEST_F(ReportDefinition, InLineFlagChangesTheLowWordOnlyWhenItChanges) {
  TReportRec rec;
  rec.AddEntry(5, 150);
  rec.SetEntryInLine(0, false);
  // A raw entry holds the width in its high 16 bits and the field word in its low 16 bits.
  // Clearing the flag on an entry that is not in-line leaves the field word at 5.
  EXPECT_EQ(rec.RawEntry(0), (150u << 16) | 5u);
  rec.SetEntryInLine(0, true);
  rec.SetEntryInLine(0, true);
  // Setting the flag twice still gives 105, not 205, because 100 is added only when the flag
  // actually changes.
  EXPECT_EQ(rec.RawEntry(0), (150u << 16) | 105u);
  EXPECT_EQ(rec.EntryField(0), 5);
  TReportRec copy;
  copy.Assign(rec);
  // Assign copies the raw entry words exactly.
  EXPECT_EQ(copy.RawEntry(0), rec.RawEntry(0));
}

TEST_F(ReportDefinition, SavedFilesAreReplacedWhole) {
  // This 500-byte file is longer than any default definition, so any leftover tail would show.
  ASSERT_TRUE(WriteAll(File("rep.dat"), QByteArray(500, 'x')));
  ASSERT_TRUE(SaveCurrentReport(File("rep.dat")));
  EXPECT_EQ(ReadAll(File("rep.dat")).size(), 70);
  // The directory holds only rep.dat afterwards, so saving leaves no side file behind.
  EXPECT_EQ(QDir(home_.path()).entryList(QDir::Files), QStringList{"rep.dat"});
}

// ------------------------------------------------------------------ numbers

struct NumberCase {
  // The label printed when a case fails.
  const char* what;
  QString got;
  QString want;
};

// A4 is 210 by 297 mm, which is 8.26771653543307 by 11.6929133858268 inches in general format.
// Letter is 8.5 inches, which is 21.59 cm. 0.75 inches times 2.54 gives 1.905 cm.
TEST_F(ReportDefinition, DesignerNumbers) {
  const NumberCase cases[] = {
      {"A4 width in inches", GeneralNumber(PaperSize(kA4, 0)->first), "8.26771653543307"},
      {"A4 height in inches", GeneralNumber(PaperSize(kA4, 0)->second), "11.6929133858268"},
      {"Letter in centimetres", GeneralNumber(PaperSize(kLetter, 1)->first), "21.59"},
      {"Envelope height", GeneralNumber(PaperSize(kEnvelope10, 0)->second), "4.125"},
      {"margin to cm", ConvertNumberText("0.75", true), "1.905"},
      {"margin to in", ConvertNumberText("2.54", false), "1"},
      {"unparsable", ConvertNumberText("abc", true), "0"},
      {"cut to two", CutToTwoDecimals("1.2345"), "1.23"},
      {"short kept", CutToTwoDecimals("1.2"), "1.2"},
      {"width shown", WidthText(762), "7.62"},
  };
  // Streaming the label into each check names the failing case.
  for (const NumberCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // A custom paper size has no fixed dimensions, so PaperSize returns an empty result.
  EXPECT_FALSE(PaperSize(kCustom, 0));
}

TEST_F(ReportDefinition, DesignerWidths) {
  struct Case {
    const char* what;
    int got, want;
  };
  // Widths are stored in hundredths of the current unit. A memo's 3 inches is 300, and in
  // centimetres it is 7.62, stored as 762. 0.75 inches is 190.5 cm-hundredths, and the half goes
  // to the even 190. Going back, 190 / 2.54 is 74.8, which rounds to 75.
  const Case cases[] = {
      {"memo inches", DefaultWidth(FieldClass::Memo, 0), 300},
      {"memo cm", DefaultWidth(FieldClass::Memo, 1), 762},
      {"date inches", DefaultWidth(FieldClass::Date, 0), 100},
      {"date cm", DefaultWidth(FieldClass::Date, 1), 254},
      {"picture", DefaultWidth(FieldClass::Picture, 0), 400},
      {"float", DefaultWidth(FieldClass::Float, 0), 150},
      {"text", DefaultWidth(FieldClass::Other, 0), 200},
      {"0.75 in to cm, half to even", ConvertWidth(75, true), 190},
      {"1.905 cm back", ConvertWidth(190, false), 75},
      {"typed", WidthFromText("1.23"), 123},
      {"not a number", WidthFromText("."), 0},
      {"capped typed", WidthFromText("99999"), kMaxEntryWidth},
      {"capped converted", ConvertWidth(60000, true), kMaxEntryWidth},
      {"half to even up", int(RoundEven(2.5)), 2},
      {"half to even", int(RoundEven(3.5)), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(ReportDefinition, GeneralNumberUsesTheLocaleSeparator) {
  // With a German default locale, ',' is the separator for output, for cutting and for parsing.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(GeneralNumber(8.5), "8,5");
  EXPECT_EQ(CutToTwoDecimals("1,2345"), "1,23");
  EXPECT_EQ(WidthFromText("1,23"), 123);
  // The C locale is restored inside the test because the fixture's TearDown does not reset the
  // locale.
  QLocale::setDefault(QLocale::c());
}

// ------------------------------------------------------------- field list

std::vector<FieldClass> Classes() {
  // Seventeen fields, with the same kinds as the dialog test's record table.
  std::vector<FieldClass> c(17, FieldClass::Other);
  c[7] = FieldClass::Date;
  c[9] = FieldClass::Picture;
  c[14] = FieldClass::Memo;
  c[15] = FieldClass::Memo;
  c[16] = FieldClass::Picture;
  return c;
}

using E = IncludedEntry;

TEST_F(ReportDefinition, FieldListRules) {
  struct Case {
    const char* what;
    std::vector<E> before;
    std::function<int(IncludedFields&)> act;
    std::vector<E> after;
    int selected;
  };
  const E h0{0, 200, false}, h1{1, 200, false}, h2{2, 200, false}, i3{3, 0, true}, i4{4, 0, true};
  // In each case the entries before the action are the field list's starting state. The action
  // returns the new selected row, which is compared together with the resulting list.
  const std::vector<Case> cases = {
      {"include after the selected line", {h0, i3, h1}, [](IncludedFields& f) { return f.Include(0, 14, 0); },
       {h0, i3, {14, 300, false}, h1}, 2},
      {"include with nothing selected appends", {h0}, [](IncludedFields& f) { return f.Include(-1, 7, 1); },
       {h0, {7, 254, false}}, 1},
      {"in-line after the selected entry", {h0, i3, h1}, [](IncludedFields& f) { return f.IncludeInLine(0, 4); },
       {h0, i4, i3, h1}, 1},
      {"in-line of a memo refused", {h0}, [](IncludedFields& f) { return f.IncludeInLine(0, 14); }, {h0}, 0},
      {"in-line behind a picture refused", {{9, 400, false}},
       [](IncludedFields& f) { return f.IncludeInLine(0, 1); }, {{9, 400, false}}, 0},
      {"exclude a head with two in-line entries", {h0, i3, i4, h1},
       [](IncludedFields& f) { return f.Exclude(0); }, {h1}, 0},
      {"exclude an in-line entry", {h0, i3, i4}, [](IncludedFields& f) { return f.Exclude(2); }, {h0, i3}, 1},
      {"head moves up with its line", {h0, h1, i3, i4}, [](IncludedFields& f) { return f.MoveUp(1); },
       {h1, i3, i4, h0}, 0},
      {"head moves down past the next line", {h0, i3, h1, i4, h2},
       [](IncludedFields& f) { return f.MoveDown(0); }, {h1, i4, h0, i3, h2}, 2},
      {"last line stays", {h0, h1, i3}, [](IncludedFields& f) { return f.MoveDown(1); }, {h0, h1, i3}, 1},
      {"first line stays", {h0, h1}, [](IncludedFields& f) { return f.MoveUp(0); }, {h0, h1}, 0},
      {"in-line swaps with in-line", {h0, i3, i4}, [](IncludedFields& f) { return f.MoveUp(2); }, {h0, i4, i3}, 1},
      {"in-line never passes its head", {h0, i3}, [](IncludedFields& f) { return f.MoveUp(1); }, {h0, i3}, 1},
      {"in-line never leaves its line", {h0, i3, h1}, [](IncludedFields& f) { return f.MoveDown(1); },
       {h0, i3, h1}, 1},
  };
  for (const Case& c : cases) {
    TReportRec rec;
    // An in-line entry is stored as its field plus 100.
    for (const E& e : c.before) rec.AddEntry(e.field + (e.inLine ? 100 : 0), e.width);
    // FromReport turns the report's entries into the field list. Heads default to width 200 here;
    // the in-line entries were given width 0.
    IncludedFields f(Classes());
    f.FromReport(rec);
    EXPECT_EQ(c.act(f), c.selected) << c.what;
    EXPECT_EQ(f.Entries(), c.after) << c.what;
  }
}

TEST_F(ReportDefinition, IncludeAllAndUnitsOverTheFieldList) {
  IncludedFields f(Classes());
  // IncludeAll puts every field in, giving each one its class's default width in inches: a memo
  // gets 300.
  EXPECT_EQ(f.IncludeAll(0), 0);
  ASSERT_EQ(f.Count(), 17);
  EXPECT_EQ(f.At(14).width, 300);
  f.SetWidth(0, 75);
  // Converting to centimetres sends 75 to 190 by half-to-even rounding, and 300 to 762.
  f.ConvertUnits(true);
  EXPECT_EQ(f.At(0).width, 190);
  EXPECT_EQ(f.At(14).width, 762);
  TReportRec rec;
  f.ToReport(rec);
  EXPECT_EQ(rec.EntryCount(), 17);
  // The date at index 7 had 100 in inches, which becomes 254 after the conversion.
  EXPECT_EQ(rec.EntryWidth(7), 254);
}

// ------------------------------------------------------------- page checks

TEST_F(ReportDefinition, PageChecks) {
  // In these cases 8.5 - 4 - 4 = 0.5 across fails while 3 - 1 - 1 = 1 passes. In landscape the
  // page's height text is checked across: 8.5 - 4 - 4 fails, and 11 - 5 - 5 = 1 down passes.
  struct Case {
    const char* what;
    PageValues page;
    PageCheck want;
  };
  const Case cases[] = {
      {"Letter, margins 1", {"1", "1", "1", "1", "8.5", "11", false}, PageCheck::Ok},
      {"Letter, margins 4 and 4", {"4", "4", "1", "1", "8.5", "11", false}, PageCheck::WidthTooSmall},
      {"custom 11 by 8.5 landscape checks 8.5 across", {"4", "4", "1", "1", "11", "8.5", true},
       PageCheck::WidthTooSmall},
      {"the same upright fits", {"4", "4", "1", "1", "11", "8.5", false}, PageCheck::Ok},
      {"landscape height from the width", {"1", "1", "5", "5", "11", "8.5", true}, PageCheck::Ok},
      {"top and bottom", {"1", "1", "5", "5.5", "8.5", "11", false}, PageCheck::HeightTooSmall},
      {"exactly one inch left", {"1", "1", "1", "1", "3", "3", false}, PageCheck::Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckPage(c.page), c.want) << c.what;
}

TEST_F(ReportDefinition, NothingStartsAfterAWarning) {
  test::ScriptedMessages msgs;
  std::vector<ReportJobSettings> started;
  // A hook takes the place of the real job, so each start is recorded instead of printed.
  SetReportJob([&](const ReportJobSettings& s) { started.push_back(s); });
  TReportRec rec;
  // The third argument is preview, the fourth is one record, and the last is the record position.
  // These margins leave only 0.5 across, so the first call is refused.
  EXPECT_FALSE(StartReportJob({"4", "4", "1", "1", "8.5", "11", false}, rec, false, false, -1));
  // Here 11 - 6 - 5 leaves 0 down, so the height check refuses this call with the second message.
  EXPECT_FALSE(StartReportJob({"1", "1", "6", "5", "8.5", "11", false}, rec, true, false, -1));
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(msgs.shown.size(), 2u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
  EXPECT_EQ(msgs.shown[0].text, "Left/Right Margins too large or Page Width too small!");
  EXPECT_EQ(msgs.shown[1].text, "Top/Bottom Margins too large or Page Heiht too small!");

  rec.Units = 1;
  rec.LeftMargin = "2.54";
  rec.PageWidth = "21";
  rec.Title = QString(40, 'T');
  rec.AddEntry(3, 254);
  EXPECT_TRUE(StartReportJob({"2.54", "1", "1", "1", "21", "29.7", false}, rec, true, true, 7));
  ASSERT_EQ(started.size(), 1u);
  const ReportJobSettings& s = started[0];
  EXPECT_TRUE(s.preview);
  // Both numbers arrive in inches: 2.54 cm becomes 1.0, and 21 cm becomes 21 / 2.54.
  EXPECT_DOUBLE_EQ(s.leftMargin, 1.0);
  EXPECT_DOUBLE_EQ(s.pageWidth, 21 / 2.54);
  // The 40-character title reaches the job cut down to 31 characters.
  EXPECT_EQ(s.title.size(), 31);
  EXPECT_TRUE(s.oneRecord);
  EXPECT_EQ(s.recordPosition, 7);
  EXPECT_TRUE(s.printFieldNames);
  EXPECT_EQ(s.report.EntryCount(), 1);
  // Clearing the hook keeps the captured local vector from outliving this test.
  SetReportJob({});
}

}  // namespace
}  // namespace quillary::printing
