// Page models of report jobs laid out with the fixed-width measurer (every
// character 0.1 inch and every line 0.2 inch at 10 points), checked item by
// item, and the rendered page file read back whole and damaged.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <map>
#include <random>

#include "printing/page_file.h"
#include "printing/report_layout.h"
#include "shell/date_formats.h"
#include "shell/options.h"
#include "support/fuzz_budget.h"
#include "support/scripted_messages.h"

using namespace quillary::printing;

namespace {

// Tolerance for every inch comparison below, so floating sums such as 1 + 2 - 0.04 still match and
// edges that only touch are not counted as crossing.
constexpr double kEps = 1e-6;

// Records of numbered user fields held in memory.
class MemorySource : public ReportSource {
 public:
  // Fields missing from kinds read as Text (see Kind), so a test only lists the fields that need
  // another kind.
  std::map<int, ValueKind> kinds;
  std::map<int, bool> decimals;
  std::vector<std::map<int, QVariant>> records;
  std::map<int, PictureValue> pictures;  // the same for every record
  int start = 0;  // one-record mode: the record stood on
  // Index of the current record: First sets it to start and Next moves it on by one until it
  // passes the end of records.
  int at = 0;
  // Set only by LiftLetterRange and RestoreLetterRange, so a test can tell whether the layout
  // called them.
  bool lifted = false, restored = false;

  ValueKind Kind(int f) const override { return kinds.count(f) ? kinds.at(f) : ValueKind::Text; }
  bool HasDecimals(int f) const override { return decimals.count(f) && decimals.at(f); }
  // Starts at start rather than 0, so the one-record test can stand on the middle record; it
  // answers false at once when start is past the last record.
  bool First() override {
    at = start;
    return at < int(records.size());
  }
  bool Next() override { return ++at < int(records.size()); }
  // The accessors use std::map::at, so asking for a field absent from the current record's map
  // throws std::out_of_range instead of yielding an empty value.
  QString Text(int f) override { return records.at(size_t(at)).at(f).toString(); }
  double Number(int f) override { return records.at(size_t(at)).at(f).toDouble(); }
  QDate Date(int f) override { return records.at(size_t(at)).at(f).toDate(); }
  // A field with no picture set gives a default-constructed PictureValue.
  PictureValue Picture(int f) override { return pictures.count(f) ? pictures.at(f) : PictureValue{}; }
  void LiftLetterRange() override { lifted = true; }
  void RestoreLetterRange() override { restored = true; }
};

// One label "F<i>" per user field, so field 3's heading reads "F3", which the column-fitting test
// looks for.
QStringList Labels() {
  QStringList l;
  for (int i = 0; i < kUserFields; ++i) l << QString("F%1").arg(i);
  return l;
}

// A letter page with one-inch margins leaves a body 6.5 inches wide and 9 high; at 0.2 inch a line
// that is the 45 lines the rows tests count on. Page numbers are off and only layout 0 prints the
// grid.
ReportJobSettings Letter(int layout) {
  ReportJobSettings s;
  s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 1;
  s.pageWidth = 8.5;
  s.pageHeight = 11;
  s.fontName = "Arial";
  s.fontSize = 10;
  s.pageNumbers = 0;
  s.layout = layout;
  s.printGrid = layout == 0;
  s.totals = false;
  return s;
}

// Holds everything one layout run needs; tests edit s, src and labels first and then call Run
// once.
struct Job {
  ReportJobSettings s = Letter(0);
  MemorySource src;
  QStringList labels = Labels();
  FixedMeasurer m;
  CollectingSink sink;
  std::unique_ptr<ReportLayout> layout;
  // Builds the layout with a fixed date so the date text is predictable; the returned reference
  // points into sink and lives as long as the Job.
  PageModel& Run() {
    layout = std::make_unique<ReportLayout>(s, src, labels, m, QDate(2026, 3, 4));
    EXPECT_TRUE(layout->Run(sink));
    return sink.pages;
  }
};

// Body text is set at 10 points, so any other size is taken for margin text (the 24-point title,
// the 8-point page number and date) and left out of the checks below.
bool IsMargin(const PageItem& it) { return it.kind == ItemKind::Text && it.font.size != 10; }

// Nothing of the body outside the margins, no two text runs on each other.
void ExpectSound(const PageModel& pages, const ReportJobSettings& s) {
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<const PageItem*> texts;
    for (const PageItem& it : pages[p].items) {
      if (IsMargin(it)) continue;
      const RectIn r = it.rect;
      // min and max are used because a rectangle's corners are not assumed to be stored in order.
      EXPECT_GE(std::min(r.x1, r.x2), s.leftMargin - kEps) << "page " << p + 1 << " " << it.text.toStdString();
      EXPECT_LE(std::max(r.x1, r.x2), s.pageWidth - s.rightMargin + kEps) << "page " << p + 1 << " " << it.text.toStdString();
      EXPECT_GE(std::min(r.y1, r.y2), s.topMargin - kEps) << "page " << p + 1;
      EXPECT_LE(std::max(r.y1, r.y2), s.pageHeight - s.bottomMargin + kEps) << "page " << p + 1 << " " << it.text.toStdString();
      if (it.kind == ItemKind::Text) texts.push_back(&it);
    }
    // Every pair of text items on the page is compared, so the check grows with the square of the
    // item count.
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const RectIn a = texts[i]->rect, b = texts[j]->rect;
        // Each edge is pulled in by kEps, so two runs that share an edge, such as lines stacked
        // 0.2 inch apart, are not reported as overlapping.
        const bool overlap = a.x1 < b.x2 - kEps && b.x1 < a.x2 - kEps && a.y1 < b.y2 - kEps && b.y1 < a.y2 - kEps;
        EXPECT_FALSE(overlap) << "page " << p + 1 << ": " << texts[i]->text.toStdString() << " / "
                              << texts[j]->text.toStdString();
      }
  }
}

// Text items only, in the order the page holds them; images and other kinds are dropped.
std::vector<QString> Texts(const Page& page) {
  std::vector<QString> out;
  for (const PageItem& it : page.items)
    if (it.kind == ItemKind::Text) out.push_back(it.text);
  return out;
}

// Matches the whole text exactly, so "h" does not match "hidden"; returns nullptr when nothing
// matches.
const PageItem* FindText(const Page& page, const QString& text) {
  for (const PageItem& it : page.items)
    if (it.kind == ItemKind::Text && it.text == text) return &it;
  return nullptr;
}

// Records hold only the given field, with values R1 to Rcount.
void AddRecords(MemorySource& src, int field, int count) {
  for (int i = 1; i <= count; ++i) src.records.push_back({{field, QString("R%1").arg(i)}});
}

}  // namespace

TEST(ReportLayout, TitleKeepsItsFirst31Characters) {
  Job j;
  j.s.title = QString(40, 'T');
  j.s.report.AddEntry(0, 200);
  AddRecords(j.src, 0, 2);
  const PageModel& pages = j.Run();
  ASSERT_EQ(pages.size(), 1u);
  // The title is expected as the first item emitted on the page.
  const PageItem& title = pages[0].items.front();
  EXPECT_EQ(title.text, QString(31, 'T'));
  EXPECT_TRUE(title.font.Underline());
  EXPECT_DOUBLE_EQ(title.font.size, 24);
  // Settings made from a definition cut the title the same way.
  TReportRec rec;
  rec.Title = QString(40, 'x');
  EXPECT_EQ(MakeJobSettings(rec, false, false, -1).title.size(), 31);
  ExpectSound(pages, j.s);
}

TEST(ReportLayout, PageNumbersAboveOrBelowTheBody) {
  struct Case {
    int option;
    bool above;
  } cases[] = {{1, true}, {2, false}};
  for (const Case& c : cases) {
    Job j;
    j.s.pageNumbers = c.option;
    j.s.layout = 1;
    j.s.printFieldNames = false;
    j.s.report.AddEntry(0, 200);
    // Each record takes a line plus one between records: 2 × 30 − 1 = 59 lines, more than the 45 a
    // page holds.
    AddRecords(j.src, 0, 30);  // 59 lines: two pages
    const PageModel& pages = j.Run();
    ASSERT_EQ(pages.size(), 2u) << c.option;
    for (size_t p = 0; p < pages.size(); ++p) {
      const PageItem* page = FindText(pages[p], QString("Page %1").arg(p + 1));
      ASSERT_TRUE(page) << c.option;
      const PageItem* date = nullptr;
      for (const PageItem& it : pages[p].items)
        if (it.text.startsWith("Date ") && it.text.endsWith("2026")) date = &it;
      ASSERT_TRUE(date);
      // The date starts at the left margin (1.0) and the page number ends at the right one (8.5 −
      // 1 = 7.5).
      EXPECT_DOUBLE_EQ(date->rect.x1, 1.0);
      EXPECT_NEAR(page->rect.x2, 7.5, kEps);
      for (const PageItem* it : {page, date}) {
        EXPECT_DOUBLE_EQ(it->font.size, 8);
        // Above means wholly inside the top margin (bottom edge at or above 1.0); below means
        // wholly inside the bottom margin (top edge at or below 11 − 1 = 10).
        if (c.above) EXPECT_LE(it->rect.y2, 1.0 + kEps);
        else EXPECT_GE(it->rect.y1, 10.0 - kEps);
      }
    }
    ExpectSound(pages, j.s);
  }
}

TEST(ReportLayout, TitleOnFirstPageOnlyLetsPageTwoStartWithTheBody) {
  Job j;
  j.s.title = "Sites";
  j.s.titleOption = 0;
  j.s.layout = 1;
  j.s.printFieldNames = false;
  j.s.report.AddEntry(0, 200);
  AddRecords(j.src, 0, 30);
  const PageModel& pages = j.Run();
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(FindText(pages[0], "Sites"));
  EXPECT_FALSE(FindText(pages[1], "Sites"));
  // With the title kept to page one, page two's first item sits at the top margin.
  EXPECT_DOUBLE_EQ(pages[1].items.front().rect.y1, 1.0);
  // Every record once, in order.
  std::vector<QString> all;
  for (const Page& p : pages)
    for (const QString& t : Texts(p))
      if (t.startsWith('R')) all.push_back(t);
  ASSERT_EQ(all.size(), 30u);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(all[size_t(i)], QString("R%1").arg(i + 1));
  ExpectSound(pages, j.s);
}

// Widths are in hundredths of an inch: 3 + 3 + 3 + 2 inches is wider than the 6.5-inch body, so
// the third column shrinks to the 0.5 inch left and the fourth is dropped, while the job's own
// settings still keep all four entries.
TEST(ReportLayout, ColumnsAreFitToThePageInTheJobsCopyOnly) {
  Job j;
  for (int f : {0, 1, 2, 3}) j.s.report.AddEntry(f, f == 3 ? 200 : 300);
  j.src.records.push_back({{0, "a"}, {1, "b"}, {2, "c"}, {3, "d"}});
  const PageModel& pages = j.Run();
  ASSERT_EQ(j.layout->EntryCount(), 3);
  ReportEngine& e = j.layout->Engine();
  ASSERT_EQ(e.TabCount(), 3);
  EXPECT_NEAR(e.Tab(0).width, 3, kEps);
  EXPECT_NEAR(e.Tab(1).width, 3, kEps);
  EXPECT_NEAR(e.Tab(2).width, 0.5, kEps);
  EXPECT_EQ(j.s.report.EntryCount(), 4);
  EXPECT_FALSE(FindText(pages[0], "d"));
  EXPECT_FALSE(FindText(pages[0], "F3"));
  ExpectSound(pages, j.s);
}

TEST(ReportLayout, NumericColumnAlignment) {
  struct Case {
    bool inLine;
    Align align;
  } cases[] = {{false, Align::Right}, {true, Align::Left}};
  for (const Case& c : cases) {
    Job j;
    j.src.kinds[4] = ValueKind::Numeric;
    j.s.report.AddEntry(4, 200);
    if (c.inLine) {
      j.s.report.AddEntry(0, 0);
      j.s.report.SetEntryInLine(1, true);
    }
    j.src.records.push_back({{4, 7}, {0, "x"}});
    const PageModel& pages = j.Run();
    // An in-line entry joins the next entry's value with two spaces, giving "7  x", and the joined
    // text is left-aligned.
    const PageItem* v = FindText(pages[0], c.inLine ? "7  x" : "7");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->align, c.align);
    // Right edge of the 2-inch column starting at the 1-inch margin, less a 0.04-inch inset.
    if (!c.inLine) EXPECT_NEAR(v->rect.x2, 1 + 2 - 0.04, kEps);
    ExpectSound(pages, j.s);
  }
}

TEST(ReportLayout, HeadingIsCutToItsColumn) {
  Job j;
  j.labels[0] = "Description";  // 1.1 inch at 0.1 a character
  j.s.report.AddEntry(0, 100);
  j.src.records.push_back({{0, "abcdefghijklmnop"}});
  const PageModel& pages = j.Run();
  // Ten characters would be 1.0 inch, so the heading keeps nine.
  EXPECT_TRUE(FindText(pages[0], "Descripti"));  // 0.9 < 1.0
  // The 1-inch column less 0.04 inch on each side leaves 0.92, room for nine 0.1-inch characters.
  EXPECT_TRUE(FindText(pages[0], "abcdefghi"));  // inner width 0.92
  ExpectSound(pages, j.s);
}

TEST(ReportLayout, NumberFormats) {
  struct Case {
    QLocale locale;
    double value;
    bool decimals;
    QString text;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), 1234.5, true, "1,234.50"},
      {QLocale(QLocale::English, QLocale::UnitedStates), 12345, false, "12,345"},
      {QLocale(QLocale::German, QLocale::Germany), 1234.5, true, "1.234,50"},
      {QLocale(QLocale::German, QLocale::Germany), 12345, false, "12.345"},
      {QLocale(QLocale::English, QLocale::UnitedStates), -0.5, true, "-0.50"},
  };
  // The caller's default locale is saved and put back after all cases, since FormatNumber follows
  // QLocale's default.
  const QLocale before;
  for (const Case& c : cases) {
    QLocale::setDefault(c.locale);
    EXPECT_EQ(ReportLayout::FormatNumber(c.value, c.decimals), c.text);
  }
  QLocale::setDefault(before);
}

TEST(ReportLayout, TotalsNeedANumericEntry) {
  for (int layout : {0, 1}) {
    Job j;
    j.s.layout = layout;
    j.s.totals = true;
    // Only a text entry, so totals have nothing to add and no Totals heading appears in either
    // layout.
    j.s.report.AddEntry(0, 200);
    AddRecords(j.src, 0, 3);
    const PageModel& pages = j.Run();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(FindText(pages[0], "Totals:")) << layout;
  }
}

TEST(ReportLayout, RowsTotalsHeadingOnlyWithFiveLinesLeft) {
  // A record takes a line and the line between records: n records leave
  // 45 - (2n - 1) lines of the 45 on the page.
  struct Case {
    int records;
    bool heading;
  } cases[] = {{20, true}, {21, false}};
  // 20 records use 39 lines and leave 6, enough for the heading; 21 use 41 and leave 4, so only
  // the total prints.
  for (const Case& c : cases) {
    Job j;
    // US grouping makes the total read "20,000" or "21,000".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    j.s.layout = 1;
    j.s.totals = true;
    j.src.kinds[4] = ValueKind::Numeric;
    j.s.report.AddEntry(4, 0);
    for (int i = 0; i < c.records; ++i) j.src.records.push_back({{4, 1000}});
    const PageModel& pages = j.Run();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(FindText(pages[0], "Totals:") != nullptr, c.heading) << c.records;
    const PageItem* total = FindText(pages[0], QString::number(c.records) + ",000");
    ASSERT_TRUE(total) << c.records;
    ExpectSound(pages, j.s);
  }
  QLocale::setDefault(QLocale::c());
}

TEST(ReportLayout, OneRecordModeWithTotals) {
  for (int layout : {0, 1}) {
    Job j;
    j.s.layout = layout;
    j.s.totals = true;
    j.s.oneRecord = true;
    j.src.kinds[4] = ValueKind::Numeric;
    j.s.report.AddEntry(0, 200);
    j.s.report.AddEntry(4, 200);
    j.src.records = {{{0, "one"}, {4, 11}}, {{0, "two"}, {4, 22}}, {{0, "three"}, {4, 33}}};
    // The source stands on the second record; only it may print, and its total equals its own
    // value, so "22" shows twice.
    j.src.start = 1;
    const PageModel& pages = j.Run();
    ASSERT_EQ(pages.size(), 1u);
    std::vector<QString> t = Texts(pages[0]);
    EXPECT_EQ(std::count(t.begin(), t.end(), "two"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "one") + std::count(t.begin(), t.end(), "three"), 0);
    EXPECT_EQ(std::count(t.begin(), t.end(), "22"), 2) << layout;  // the value and its total
    // One-record mode leaves the letter range alone, unlike the full run in the abort test.
    EXPECT_FALSE(j.src.lifted);
    ExpectSound(pages, j.s);
  }
}

TEST(ReportLayout, MemoOverThreePages) {
  QStringList lines;
  // 110 memo lines at 0.2 inch each cannot fit on one page, so the memo spills over three pages.
  for (int i = 1; i <= 110; ++i) lines << QString("line %1").arg(i);
  for (int layout : {0, 1}) {
    Job j;
    j.s.layout = layout;
    j.src.kinds[15] = ValueKind::Memo;
    j.s.report.AddEntry(0, 100);
    j.s.report.AddEntry(15, 300);
    // Memo lines are joined with CRLF; every line must come back once and in order, and the second
    // record must land on page three after the memo ends.
    j.src.records = {{{0, "first"}, {15, lines.join("\r\n")}}, {{0, "second"}, {15, "short"}}};
    const PageModel& pages = j.Run();
    ASSERT_EQ(pages.size(), 3u) << layout;
    std::vector<QString> got;
    for (const Page& p : pages)
      for (const QString& t : Texts(p))
        if (t.startsWith("line ")) got.push_back(t);
    ASSERT_EQ(got.size(), 110u) << layout;
    for (int i = 0; i < 110; ++i) EXPECT_EQ(got[size_t(i)], lines[i]);
    EXPECT_TRUE(FindText(pages[2], "second")) << layout;
    ExpectSound(pages, j.s);
  }
}

TEST(ReportLayout, WordWiderThanTheLineBreaksBetweenCharacters) {
  FixedMeasurer m;
  ReportEngine e(m, 8.5, 11);
  e.SetMargins(1, 1, 1, 1);
  e.GoToFirstLine();
  // An edge 1 inch wide fits ten 0.1-inch characters.
  e.SetMemoEdges(1, 2);  // ten characters a line
  e.LoadMemo("abcdefghijklmnopqrstuvwxy tiny words here!");
  // The 25-letter word is cut every ten characters; "uvwxy tiny" is exactly ten, and "words here!"
  // at eleven breaks at its space, giving five lines.
  EXPECT_EQ(e.PrintMemo(-1), 5);
  std::vector<QString> t = Texts(e.CurrentPage());
  EXPECT_EQ(t, (std::vector<QString>{"abcdefghij", "klmnopqrst", "uvwxy tiny", "words", "here!"}));
}

TEST(ReportLayout, ZeroWidthColumnStaysEmpty) {
  Job j;
  j.s.report.AddEntry(0, 0);
  j.s.report.AddEntry(1, 200);
  j.src.records.push_back({{0, "hidden"}, {1, "shown"}});
  const PageModel& pages = j.Run();
  EXPECT_FALSE(FindText(pages[0], "hidden"));
  // A zero-width column prints nothing at all, not even a first character.
  EXPECT_FALSE(FindText(pages[0], "h"));
  EXPECT_TRUE(FindText(pages[0], "shown"));
  ExpectSound(pages, j.s);
}

TEST(ReportLayout, PictureTallerThanThePage) {
  for (int layout : {0, 1}) {
    Job j;
    j.s.layout = layout;
    j.src.kinds[16] = ValueKind::Picture;
    // 100 by 1000 pixels; the drawn image must keep the pixel height and stand taller than 5
    // inches.
    j.src.pictures[16] = {QByteArray("png"), 100, 1000};
    j.s.report.AddEntry(0, 100);
    j.s.report.AddEntry(16, 300);
    AddRecords(j.src, 0, 3);
    const PageModel& pages = j.Run();
    int images = 0;
    for (const Page& p : pages)
      for (const PageItem& it : p.items)
        if (it.kind == ItemKind::Image) {
          ++images;
          EXPECT_EQ(it.pixelHeight, 1000);
          EXPECT_GT(it.rect.Height(), 5);
        }
    EXPECT_EQ(images, 3) << layout;
    // Rows: a record's name line, then its picture alone on the next page.
    EXPECT_EQ(pages.size(), layout == 1 ? 6u : 3u) << layout;
    ExpectSound(pages, j.s);
  }
}

TEST(ReportLayout, AbortEndsAfterTheCurrentPage) {
  Job j;
  j.s.layout = 1;
  j.s.report.AddEntry(0, 200);
  AddRecords(j.src, 0, 200);
  // Built directly instead of through Job::Run so the status callback can reach the engine and
  // abort.
  ReportLayout layout(j.s, j.src, j.labels, j.m, QDate(2026, 1, 1));
  QStringList statuses;
  const bool ok = layout.Run(j.sink, [&](const QString& status) {
    statuses << status;
    // Aborting during the second status report lets page two finish, then Run returns false with
    // two pages emitted.
    if (statuses.size() == 2) layout.Engine().Abort();
  });
  EXPECT_FALSE(ok);
  EXPECT_EQ(j.sink.pages.size(), 2u);
  EXPECT_EQ(statuses.front(), "Printing Page 1\rPrinting Report Page\r");
  // Lifting and restoring both happen even though the run was aborted.
  EXPECT_TRUE(j.src.lifted);
  EXPECT_TRUE(j.src.restored);
}

TEST(ReportLayout, UnreadableValueIsEmptyAndDatesTakeTheirFormat) {
  // Reading field 1 throws, and that column must print as empty, leaving just two texts.
  class Throwing : public MemorySource {
    QString Text(int f) override {
      if (f == 1) throw std::runtime_error("damaged");
      return MemorySource::Text(f);
    }
  };
  Throwing src;
  src.kinds[7] = ValueKind::Date;
  src.records.push_back({{0, "ok"}, {7, QDate(2026, 12, 31)}});
  ReportJobSettings s = Letter(1);
  s.printFieldNames = false;
  for (int f : {0, 1, 7}) s.report.AddEntry(f, 100);
  FixedMeasurer m;
  CollectingSink sink;
  quillary::Opt().DateFormats = {{"2", 8}};  // record-form field 8 is user field 7
  ReportLayout layout(s, src, Labels(), m, QDate(2026, 1, 1));
  ASSERT_TRUE(layout.Run(sink));
  // Cleared so later tests do not see this date format.
  quillary::Opt().DateFormats.clear();
  std::vector<QString> t = Texts(sink.pages[0]);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], "ok");
  EXPECT_TRUE(t[1].startsWith("2026") && t[1].endsWith("31")) << t[1].toStdString();
  quillary::SetDateFormatByIndex(0);
}

// ------------------------------------------------------------ page file

namespace {
// Title, page numbers below the body, a small picture per record and twelve records give a
// multi-page model with text and image items.
PageModel SamplePages() {
  Job j;
  j.s.title = "Sample";
  j.s.pageNumbers = 2;
  j.src.kinds[16] = ValueKind::Picture;
  j.src.pictures[16] = {QByteArray("\x89PNG\0\1\2", 7), 10, 20};
  j.s.report.AddEntry(0, 200);
  j.s.report.AddEntry(16, 300);
  AddRecords(j.src, 0, 12);
  return j.Run();
}
}  // namespace

TEST(PageFile, ReadsBackWhatWasWritten) {
  QTemporaryDir dir;
  const PageModel pages = SamplePages();
  ASSERT_GE(pages.size(), 2u);
  const QString path = dir.filePath("temp$$$.rpt");
  PageFileWriter w(path);
  for (const Page& p : pages) ASSERT_TRUE(w.Emit(p));
  ASSERT_TRUE(w.Finish());
  PageFileReader r;
  ASSERT_TRUE(r.Open(path));
  ASSERT_EQ(r.PageCount(), int(pages.size()));
  // Pages are read from last to first, so the reader must reach a page by its index and not only
  // in sequence.
  for (int i = int(pages.size()) - 1; i >= 0; --i) {
    std::optional<Page> p = r.ReadPage(i);
    ASSERT_TRUE(p);
    EXPECT_EQ(*p, pages[size_t(i)]);
  }
  // An index one past the last page gives an empty optional.
  EXPECT_FALSE(r.ReadPage(int(pages.size())));
}

TEST(PageFile, DamagedFilesAreErrors) {
  QTemporaryDir dir;
  const QString path = dir.filePath("r.rpt");
  PageFileWriter w(path);
  for (const Page& p : SamplePages()) w.Emit(p);
  ASSERT_TRUE(w.Finish());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray whole = f.readAll();
  f.close();
  // Overwrites the file with the given bytes, then answers true only if it opens and every page
  // reads back.
  auto readAll = [&](const QByteArray& bytes) {
    QFile o(path);
    EXPECT_TRUE(o.open(QIODevice::WriteOnly | QIODevice::Truncate));
    o.write(bytes);
    o.close();
    PageFileReader r;
    if (!r.Open(path)) return false;
    bool all = true;
    // ReadPage is called before the && so every page is still read after one fails.
    for (int i = 0; i < r.PageCount(); ++i) all = r.ReadPage(i).has_value() && all;
    return all;
  };
  // Empty, 3 bytes, 6 bytes, half and all but the last byte must each fail somewhere.
  for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(6), whole.size() / 2, whole.size() - 1})
    EXPECT_FALSE(readAll(whole.left(cut))) << cut;
  EXPECT_FALSE(readAll(QByteArray(200, 'x')));
  // Random damage: any answer but a crash.
  const uint32_t seed = quillary::test::FuzzSeed();
  std::mt19937 rng(seed);
  QElapsedTimer t;
  t.start();
  const qint64 budget = quillary::test::FuzzSeconds(2) * 1000;
  do {
    QByteArray b = whole;
    // One to eight random bytes are overwritten in a fresh copy each pass; one pass in four also
    // cuts the copy to a random shorter length.
    const int flips = 1 + int(rng() % 8);
    for (int i = 0; i < flips; ++i) b[qsizetype(rng() % uint32_t(b.size()))] = char(rng());
    if (rng() % 4 == 0) b.truncate(qsizetype(rng() % uint32_t(b.size())));
    readAll(b);
  } while (t.elapsed() < budget);
  SUCCEED() << "seed " << seed;
}

TEST(PrintToPdf, SaveDialogAddsTheExtension) {
  quillary::test::ScriptedMessages msgs;
  // Three answers to three dialogs: a name without an extension, a name with ".PDF", then a
  // cancel.
  msgs.files = {QString("/tmp/sites"), QString("/tmp/Sites.PDF"), std::nullopt};
  // The missing extension is added as ".pdf", an existing one is kept in its own case, and a
  // cancel gives nullopt.
  EXPECT_EQ(ChoosePdfFile(), QString("/tmp/sites.pdf"));
  EXPECT_EQ(ChoosePdfFile(), QString("/tmp/Sites.PDF"));
  EXPECT_EQ(ChoosePdfFile(), std::nullopt);
  ASSERT_EQ(msgs.prompts.size(), 3u);
  EXPECT_EQ(msgs.prompts[0], "Print to PDF");
}
