// Applying a filter to a 100,000-record database against SQLite marking the
// same rows: "One Of" on Category 1, ">=" on Title and "Between" on Date,
// with two filtered tags on the table (SQLite: two indexes led by the mark
// column). Runs alternate between two Title bounds, so each pass changes
// the marks of part of the table; a mark that stays is not rewritten on
// either side.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <filesystem>
#include <random>
#include <string>

#include "bench_records.h"
#include "selection/filter.h"
#include "shell/options.h"
#include "tables/database.h"

namespace {

using namespace quillary;
namespace fs = std::filesystem;

// Builds one test database in each store and times how long each takes to bring its marks in line
// with the same three conditions. Setup fills data.dbf and builds the tags, and SetupSqlite fills
// a WAL-mode table with the same rows. Both guard themselves with a static flag, so every
// benchmark can call them first. SetConditions must run before Filters().Apply(). After the
// passes, each side reports the number of passing records as its "passing" counter.
constexpr int kRecords = 100000;
const char* const kCategories[] = {"News", "Sport", "Music", "Science", "Travel", "Shops", "Games", "Banks"};

std::string Title(int i) {
  static const char* words[] = {"alpha", "Bookmark", "café", "Delta", "echo", "Fjord", "golf", "Hotel", "india",
                                "Juliet", "kilo", "Lima", "mike", "November", "oscar", "Papa", "quebec", "Romeo",
                                "sierra", "Tango", "uniform", "Victor", "whiskey", "X-ray", "yankee", "Zürich"};
  // The generator is seeded from i alone, so Title(i) gives the same text on every call and both
  // stores get identical titles for the same record number.
  std::mt19937 rng(uint32_t(i) * 2654435761u);
  std::string s = words[rng() % 26];
  for (int k = int(rng() % 3); k > 0; --k) s += std::string(" ") + words[rng() % 26];
  return s + " " + std::to_string(i);
}

fs::path Home() {
  static const fs::path p = bench::RunHome("filter-bench");
  return p;
}

void SetConditions(const QString& titleBound) {
  selection::TFilterList& l = selection::Filters();
  l.Clear();
  // Field 4 holds kCategories[i % 8], which SQLite keeps as category1. The listed values name the
  // four categories at even indexes (News 0, Music 2, Travel 4, Games 6). The SQLite statement
  // compares them through upper(), so there a row passes this condition only for even i: i=10 is
  // Music, i=11 is Science.
  l.AddCondition(4);
  l.SetCondition(0, "", "", selection::vkText, selection::opOneOf);
  l.At(0).Values = {"news", "Music", "TRAVEL", "Games"};
  l.AddCondition(2);
  // The bound alternates between the entries of kBounds, so titles between "golf" and "Papa"
  // change their mark on every pass.
  l.SetCondition(1, titleBound, "", selection::vkText, selection::opGreaterEqual);
  l.AddCondition(9);
  l.SetCondition(2, "01/01/1995", "12/31/2012", selection::vkDate, selection::opBetween);
}

void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  fs::create_directories(Home() / "DATA");
  Opt().InitDirectories(QString::fromStdString(Home().string()), QUILLARY_BENCH_SHARE_DIR);
  Opt().CurrentDbDir = QString::fromStdString((Home() / "DATA").string());
  Opt().SettingsDir = Opt().CurrentDbDir;
  selection::InstallFilterHooks();
  // Opening and at once closing leaves the database files in place, so data.dbf can be filled
  // through a plain table object while the database is closed.
  if (!tables::OpenDatabase()) std::abort();
  tables::CloseDatabase();
  {
    dbase::Table t(Home() / "DATA", "data.dbf");
    t.SetExclusive(true);
    t.Open();
    // Record numbers are set directly and every mark starts as "2", as in the SQLite INSERT.
    for (int i = 1; i <= kRecords; ++i) {
      t.Append();
      t.SetNumber(0, i);
      t.SetText(1, "2");
      t.SetText(2, Title(i));
      t.SetText(4, kCategories[i % 8]);
      t.SetDate(9, bench::DateOf(i));
      t.Post();
    }
    t.Close();
  }
  if (!tables::OpenDatabase()) std::abort();
  tables::TIndex& ix = tables::Db().Index;
  // Two filtered tags: entry order and title.
  ix.Current() = tables::SortSetting{0, 0, 0, 0};
  // The filter state is set before the two ApplySort calls so both tags are built under it.
  // Switching to fsFilterOff and sorting again leaves the unfiltered view for the timed runs.
  ix.SetFilterState(tables::FilterState::fsNormal);
  if (!ix.ApplySort()) std::abort();
  ix.Current() = tables::SortSetting{2, 0, 0, 0};
  if (!ix.ApplySort()) std::abort();
  ix.SetFilterState(tables::FilterState::fsFilterOff);
  if (!ix.ApplySort()) std::abort();
}

sqlite3* g_db = nullptr;

void SetupSqlite() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string path = (Home() / "bench.sqlite").string();
  sqlite3_open(path.c_str(), &g_db);
  sqlite3_exec(g_db,
               "PRAGMA journal_mode=WAL; CREATE TABLE data(recnum INTEGER, mark TEXT, title TEXT, category1 TEXT, "
               "recdate TEXT); CREATE INDEX f0 ON data(mark, recnum); CREATE INDEX f2 ON "
               "data(mark, upper(substr(title, 1, 99)));",
               nullptr, nullptr, nullptr);
  sqlite3_exec(g_db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(g_db, "INSERT INTO data VALUES(?,'2',?,?,?)", -1, &ins, nullptr);
  for (int i = 1; i <= kRecords; ++i) {
    dbase::Date d = bench::DateOf(i);
    char date[16];
    // Dates are stored as zero-padded YYYYMMDD text, so string order matches date order, which the
    // UPDATE's comparisons rely on.
    std::snprintf(date, sizeof date, "%04d%02u%02u", int(d.year()), unsigned(d.month()), unsigned(d.day()));
    std::string title = Title(i);
    sqlite3_bind_int(ins, 1, i);
    // The title and date buffers are locals, so SQLite copies them; the category strings are
    // literals and can stay static.
    sqlite3_bind_text(ins, 2, title.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 3, kCategories[i % 8], -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 4, date, -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(g_db, "COMMIT", nullptr, nullptr, nullptr);
}

const char* const kBounds[] = {"golf", "Papa"};

void BM_ApplyFilter(benchmark::State& state) {
  Setup();
  int run = 0;
  for (auto _ : state) {
    // Setting the conditions is left out of the timing, so only Apply is measured; over four
    // iterations each bound gets two passes.
    state.PauseTiming();
    SetConditions(kBounds[run++ % 2]);
    state.ResumeTiming();
    if (!selection::Filters().Apply()) state.SkipWithError("apply failed");
  }
  // The view the window would show afterwards.
  tables::TIndex& ix = tables::Db().Index;
  // After the timed passes the filter is turned on to count the records passing the last bound. It
  // is then turned off again for the next benchmark.
  ix.SetFilterState(tables::FilterState::fsNormal);
  ix.ApplySort();
  ix.SetLetterRange(tables::Db().Data, 0);
  state.counters["passing"] = double(tables::Db().Data.RecordCount());
  ix.SetFilterState(tables::FilterState::fsFilterOff);
  ix.ApplySort();
}
BENCHMARK(BM_ApplyFilter)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same conditions again: every mark is right already.
void BM_ApplyFilterUnchanged(benchmark::State& state) {
  Setup();
  // This untimed Apply brings every mark in line with the "golf" bound, whatever the previous
  // benchmark left. Each timed Apply then finds no mark to change.
  SetConditions(kBounds[0]);
  selection::Filters().Apply();
  for (auto _ : state)
    if (!selection::Filters().Apply()) state.SkipWithError("apply failed");
}
BENCHMARK(BM_ApplyFilterUnchanged)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Sqlite_UpdateMarks(benchmark::State& state) {
  SetupSqlite();
  sqlite3_stmt* st = nullptr;
  // The same conditions; only rows whose mark changes are written.
  const std::string passes =
      "(CASE WHEN upper(category1) IN ('NEWS','MUSIC','TRAVEL','GAMES') AND upper(title) >= upper(?1) AND "
      "recdate > '19950101' AND recdate < '20121231' THEN '2' ELSE '0' END)";
  // Both copies of passes use ?1, so the one bind in the loop sets the bound in SET and WHERE
  // alike. The WHERE copy leaves out rows whose mark already matches.
  const std::string sql = "UPDATE data SET mark = " + passes + " WHERE mark <> " + passes;
  if (sqlite3_prepare_v2(g_db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(g_db));
  int run = 0;
  for (auto _ : state) {
    sqlite3_bind_text(st, 1, kBounds[run++ % 2], -1, SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(g_db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_stmt* c = nullptr;
  sqlite3_prepare_v2(g_db, "SELECT COUNT(*) FROM data WHERE mark = '2'", -1, &c, nullptr);
  sqlite3_step(c);
  state.counters["passing"] = sqlite3_column_int(c, 0);
  sqlite3_finalize(c);
}
BENCHMARK(BM_Sqlite_UpdateMarks)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The record store is closed before its home directory is removed; the error_code overload of
  // remove_all reports a failure instead of throwing.
  tables::CloseDatabase();
  if (g_db) sqlite3_close(g_db);
  std::error_code ec;
  fs::remove_all(Home(), ec);
  return 0;
}
