// Reports from a 100,000-record database to finished PDF files, one run:
// the columns layout (grid, field names, five columns, Letter, Arial 10)
// and the rows layout with a memo, beside GNU groff typesetting the same
// rows as a tbl table with a repeated heading, and beside the PDF writer's
// own limit: the finished pages of the columns report replayed into it.
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>
#include <filesystem>
#include <random>

#include "bench_records.h"
#include "printing/report_layout.h"
#include "printing/ui/page_painter.h"
#include "printing/ui/table_source.h"
#include "shell/options.h"
#include "tables/database.h"

namespace {

using namespace quillary;
using namespace quillary::printing;
namespace fs = std::filesystem;

// Fills one 100,000-record database, then runs whichever of four parts are asked for and prints
// pages, seconds, pages per second and bytes for each. ToPdf drives ReportLayout from the data
// table either into a PDF file or into an in-memory CollectingSink. Replay feeds collected pages
// straight into a PDF file, so its time leaves out layout. WriteGroffInput and Groff produce the
// comparison through an external groff process. Each part fills its own Result, and a part that is
// not run prints zeros.
constexpr int kRecords = 100000;

std::string Title(int i) {
  static const char* words[] = {"alpha", "Bookmark", "Delta", "echo", "Fjord", "golf", "Hotel", "india",
                                "Juliet", "kilo", "Lima", "mike", "November", "oscar", "Papa", "quebec"};
  // Seeded from i alone, so each record's title is the same on every run.
  std::mt19937 rng(uint32_t(i) * 2654435761u);
  std::string s = words[rng() % 16];
  for (int k = int(rng() % 3); k > 0; --k) s += std::string(" ") + words[rng() % 16];
  return s + " " + std::to_string(i);
}

// The trailing names match the LabelList entries at these positions in Fill. kWidths gives each
// one's width in the columns layout.
const int kColumns[] = {0, 1, 2, 5, 7};  // title, address, category 1, e-mail, date
const int kWidths[] = {200, 150, 100, 100, 100};

void Fill(const fs::path& home) {
  fs::create_directories(home / "DATA");
  Opt().InitDirectories(QString::fromStdString(home.string()), QUILLARY_BENCH_SHARE_DIR);
  Opt().CurrentDbDir = QString::fromStdString((home / "DATA").string());
  // ReportLayout receives this list, so the report's field names come from these 17 labels.
  Opt().LabelList = {"Title:", "Address:", "Category 1:", "Category 2:", "Keywords:", "E-Mail:",
                     "Type:", "Date:", "Phone:", "Logo:", "User 1:", "User 2:", "User 3:", "User 4:",
                     "Description:", "Notes:", "Picture:"};
  if (!tables::OpenDatabase()) std::abort();
  tables::CloseDatabase();
  {
    dbase::Table t(home / "DATA", "data.dbf");
    t.SetExclusive(true);
    t.Open();
    for (int i = 1; i <= kRecords; ++i) {
      t.Append();
      t.SetNumber(0, i);
      t.SetText(1, "2");
      t.SetText(2, Title(i));
      t.SetText(3, "http://example.org/" + std::to_string(i));
      t.SetText(4, "Category " + std::to_string(i % 20));
      t.SetText(7, "user" + std::to_string(i) + "@example.org");
      t.SetDate(9, bench::DateOf(i));
      t.SetText(17, "Notes on site " + std::to_string(i) + ": a short description that wraps onto a second "
                    "line of the report when the page is narrow enough for it.");
      t.Post();
    }
    t.Close();
  }
  if (!tables::OpenDatabase()) std::abort();
}

ReportJobSettings Settings(int layout) {
  TReportRec rec;
  rec.Layout = layout;
  rec.PageWidth = "8.5";
  rec.PageHeight = "11";
  rec.Title = "Internet Sites";
  // Layout 0 gets the five columns at their own widths. Any other layout gets each at 200, plus
  // entry 15 ("Notes:" in LabelList) at 300 as the memo.
  if (layout == 0) {
    for (int i = 0; i < 5; ++i) rec.AddEntry(kColumns[i], kWidths[i]);
  } else {
    for (int f : kColumns) rec.AddEntry(f, 200);
    rec.AddEntry(15, 300);
  }
  ReportJobSettings s = MakeJobSettings(rec, false, false, -1);
  // Grid lines are drawn only in the columns layout.
  s.printGrid = layout == 0;
  return s;
}

struct Result {
  int pages = 0;
  double seconds = 0;
  qint64 bytes = 0;
};

Result ToPdf(const ReportJobSettings& s, const QString& path, CollectingSink* keep = nullptr) {
  Result r;
  QElapsedTimer t;
  // The timer starts before the source and layout are built, so a run covers laying out every page
  // and, for a file, writing and committing it.
  t.start();
  TableReportSource source(tables::Db().Data, &tables::Db().Index, false, -1);
  QtMeasurer m;
  ReportLayout layout(s, source, Opt().LabelList, m, QDate(2026, 1, 1));
  // With keep, pages are gathered in memory and no PDF is written; the page count is the number
  // collected.
  if (keep) {
    layout.Run(*keep);
    r.pages = int(keep->pages.size());
  } else {
    PdfFile pdf(path, ReportPageLayout(s.paperSize, false, s.pageWidth, s.pageHeight));
    if (!pdf.Begin()) std::abort();
    // Counter stands between the layout and the PDF sink, counting each page it forwards and
    // passing back the sink's answer.
    struct Counter : PageSink {
      PageSink& next;
      int n = 0;
      explicit Counter(PageSink& s) : next(s) {}
      bool Emit(const Page& p) override {
        ++n;
        return next.Emit(p);
      }
    } counter(pdf.Sink());
    layout.Run(counter);
    if (!pdf.Commit()) std::abort();
    r.pages = counter.n;
  }
  // Time and size are taken after Commit, so both include the finished file.
  r.seconds = t.nsecsElapsed() / 1e9;
  r.bytes = QFileInfo(path).size();
  return r;
}

Result Replay(const PageModel& pages, const QString& path) {
  Result r;
  QElapsedTimer t;
  t.start();
  // The page size matches the 8.5 by 11 of Settings, so the replayed pages keep their paper.
  PdfFile pdf(path, ReportPageLayout(0, false, 8.5, 11));
  if (!pdf.Begin()) std::abort();
  // Only the PDF writer works inside this timer: the pages were laid out before it started.
  for (const Page& p : pages) pdf.Sink().Emit(p);
  if (!pdf.Commit()) std::abort();
  r.seconds = t.nsecsElapsed() / 1e9;
  r.pages = int(pages.size());
  r.bytes = QFileInfo(path).size();
  return r;
}

// The same rows for tbl: a repeated heading (.TS H / .TH), boxed cells.
void WriteGroffInput(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  QTextStream out(&f);
  // ms number registers set 10-point type on 12-point spacing, a 6.5-inch line and a 1-inch page
  // offset; the title is centred and bold at 24 points.
  out << ".nr PS 10\n.nr VS 12\n.nr LL 6.5i\n.nr PO 1i\n.ce\n\\s[24]\\fBInternet Sites\\fP\\s0\n.sp\n";
  // allbox boxes every cell. The format lines give centred bold headings (cb) and left-aligned
  // data (l), and the period ends the format.
  out << ".TS H\nallbox;\ncb cb cb cb cb\nl l l l l.\nTitle\tAddress\tCategory 1\tE-Mail\tDate\n.TH\n";
  dbase::Table& t = tables::Db().Data;
  // Rows follow the table's current order, one tab-separated line per record.
  for (t.First(); !t.Eof(); t.Next()) {
    auto d = t.AsDate(9);
    // Dates are zero-padded month/day/year, so month 3, day 7 of 2001 gives "03/07/2001". A record
    // without a date gets an empty cell.
    const QString date = d ? QString("%1/%2/%3").arg(unsigned(d->month()), 2, 10, QChar('0'))
                                 .arg(unsigned(d->day()), 2, 10, QChar('0')).arg(int(d->year()))
                           : QString();
    out << QString::fromStdString(t.AsText(2)) << '\t' << QString::fromStdString(t.AsText(3)) << '\t'
        << QString::fromStdString(t.AsText(4)) << '\t' << QString::fromStdString(t.AsText(7)) << '\t' << date
        << '\n';
  }
  out << ".TE\n";
}

Result Groff(const QString& input, const QString& output) {
  Result r;
  QProcess p;
  p.setStandardInputFile(input);
  p.setStandardOutputFile(output);
  QElapsedTimer t;
  t.start();
  // -t runs tbl first, -ms loads the ms macros, and -Tpdf writes PDF to standard output, here the
  // output file.
  p.start("groff", {"-t", "-ms", "-Tpdf"});
  // -1 waits without a time limit; if groff does not finish, the whole Result stays zero.
  if (!p.waitForFinished(-1)) return r;
  r.seconds = t.nsecsElapsed() / 1e9;
  r.bytes = QFileInfo(output).size();
  QProcess info;
  // Pages come from pdfinfo's "Pages:" line, outside the timed span; mid(6) skips those six
  // characters. Without pdfinfo, pages stays 0.
  info.start("pdfinfo", {output});
  info.waitForFinished();
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  for (const QString& line : text.split('\n'))
    if (line.startsWith("Pages:")) r.pages = line.mid(6).trimmed().toInt();
  return r;
}

void Print(const char* what, const Result& r) {
  std::printf("%-34s %6d pages %8.2f s %9.1f pages/s %10lld bytes\n", what, r.pages, r.seconds,
              r.seconds > 0 ? r.pages / r.seconds : 0.0, static_cast<long long>(r.bytes));
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen unless the environment names a platform, so the run needs no display; fonts and
  // painting need a QGuiApplication.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const fs::path home = bench::RunHome("report-bench");
  Fill(home);
  const QString dir = QString::fromStdString(home.string());
  // Arguments pick the parts to run (columns rows replay groff); none: all.
  QStringList parts = app.arguments().mid(1);
  if (parts.isEmpty()) parts = {"columns", "rows", "replay", "groff"};

  Result columns, rows, replay, groff;
  if (parts.contains("columns")) columns = ToPdf(Settings(0), dir + "/columns.pdf");
  if (parts.contains("rows")) rows = ToPdf(Settings(1), dir + "/rows.pdf");
  if (parts.contains("replay")) {
    CollectingSink model;
    // This pass only collects pages for the replay; its own timing is dropped.
    ToPdf(Settings(0), {}, &model);
    replay = Replay(model.pages, dir + "/replay.pdf");
  }
  // groff runs only when it is found on the PATH.
  if (parts.contains("groff") && !QStandardPaths::findExecutable("groff").isEmpty()) {
    WriteGroffInput(dir + "/columns.ms");
    groff = Groff(dir + "/columns.ms", dir + "/groff.pdf");
  }

  std::printf("%d records\n", kRecords);
  Print("columns, grid, names -> PDF", columns);
  Print("rows with a memo -> PDF", rows);
  Print("page model replayed into QPdfWriter", replay);
  Print("groff -t -ms -Tpdf (tbl, same rows)", groff);
  auto rate = [](const Result& r) { return r.seconds > 0 ? r.pages / r.seconds : 0.0; };
  if (rate(groff) > 0) std::printf("columns / groff pages per second: %.2f\n", rate(columns) / rate(groff));
  // Both rates count the same pages, so the ratio is columns time over replay time: 10 s against 2
  // s for 1,000 pages gives 500 / 100 = 5.00.
  if (rate(replay) > 0 && rate(columns) > 0)
    std::printf("columns time / replay time: %.2f\n", rate(replay) / rate(columns));
  tables::CloseDatabase();
  // This overload throws if the directory cannot be removed.
  fs::remove_all(home);
  return 0;
}
