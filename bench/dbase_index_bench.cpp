// Index tags against SQLite on the same 100,000 records of the record-table
// layout: building a tag on the upper-cased title (SQLite: CREATE INDEX on
// the same expression), the 26 letter-range counts, 10,000 exact key
// searches, and paging through the whole table 20 records at a time in tag
// order (SQLite: LIMIT/OFFSET over the index).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/dbase/table.h"

namespace {

using namespace quillary::dbase;
namespace fs = std::filesystem;

// QUILLARY_BENCH_RECORDS overrides the count for reduced runs (profiling
// under valgrind); the figures quoted are of the full 100,000.
int RecordsToUse() {
  // A missing, non-numeric or non-positive value leaves the default: atoi gives 0 for "abc", and
  // "-5" gives -5, and both fall back to 100,000.
  const char* env = std::getenv("QUILLARY_BENCH_RECORDS");
  int n = env ? std::atoi(env) : 0;
  return n > 0 ? n : 100000;
}
// Read once during static initialisation, before main, so every benchmark of a run works on the
// same count.
const int kRecords = RecordsToUse();
constexpr int kSeeks = 10000;
constexpr int kPage = 20;
// The engine's tag key and the SQLite index expression below must yield the same keys, so counts,
// seeks and pages can be compared. Titles stay under 99 bytes (at most five words of up to ten
// bytes plus a number), so the whole title is the key.
const char* kTagExpr = "UPPER(SUBSTR(TITLE, 1, 99))";
const char* kSqlExpr = "upper(substr(t0, 1, 99))";

// Position matters: Setup and the benchmarks address fields by index (0 RECNO, 1 MARK, 2 TITLE, 3
// ADDRESS, 4 CAT1, 9 DATE), and SQLite's t0..t6 follow TITLE..TYPE in the same order.
std::vector<FieldDef> Fields() {
  std::vector<FieldDef> f = {{"RECNO", 'N', 10, 0}, {"MARK", 'C', 1, 0}};
  for (const char* n : {"TITLE", "ADDRESS", "CAT1", "CAT2", "KEYWORDS", "EMAIL", "TYPE"}) f.push_back({n, 'C', 254, 0});
  f.push_back({"DATE", 'D', 8, 0});
  f.push_back({"PHONE", 'C', 254, 0});
  f.push_back({"LOGO", 'B', 10, 0});
  for (const char* n : {"USER1", "USER2", "USER3", "USER4"}) f.push_back({n, 'C', 254, 0});
  f.push_back({"DESCR", 'M', 10, 0});
  f.push_back({"NOTES", 'M', 10, 0});
  f.push_back({"PICTURE", 'B', 10, 0});
  return f;
}

// Titles spread over the alphabet, some starting with digits or letters
// beyond "Z", of varying length.
std::string Title(int i) {
  // Exactly 28 words, matching the modulus below; the trailing record number makes each title
  // unique.
  static const char* words[] = {"alpha", "Bookmark", "café", "Delta", "echo", "Fjord", "golf", "Hotel", "india",
                                "Juliet", "kilo", "Lima", "mike", "November", "oscar", "Papa", "quebec", "Romeo",
                                "sierra", "Tango", "uniform", "Victor", "whiskey", "X-ray", "yankee", "Zürich",
                                "Ärger", "42 answers"};
  // Seeded from i alone, so Title(i) gives the same text in Setup and when the seek benchmarks
  // rebuild their keys.
  std::mt19937 rng(uint32_t(i) * 2654435761u);
  std::string s = words[rng() % 28];
  // Zero to four extra words, so a title has one to five words before its number.
  int extra = int(rng() % 5);
  for (int k = 0; k < extra; ++k) s += std::string(" ") + words[rng() % 28];
  return s + " " + std::to_string(i);
}

// The process id keeps concurrent runs apart; the static makes the directory once and returns the
// same path on each call.
fs::path Dir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("quillary-index-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}

// Any other result, such as a busy or constraint error, ends the process.
void Check(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

// Opened by Setup and shared by every SQLite benchmark; main closes it.
sqlite3* g_db = nullptr;

// Both stores get the same records once; nothing of this is timed.
void Setup() {
  // The flag makes the load happen once per process, whichever benchmark calls first.
  static bool done = false;
  if (done) return;
  done = true;
  Table::Create(Dir(), "data.dbf", Fields(), true);
  {
    Table t(Dir(), "data.dbf");
    t.Open();
    for (int i = 0; i < kRecords; ++i) {
      t.Append();
      t.SetNumber(0, i + 1);
      // Every third record (i = 0, 3, 6, ...) gets mark "0", the rest "2"; only fields 0 to 4 are
      // filled, the others stay empty.
      t.SetText(1, i % 3 ? "2" : "0");
      t.SetText(2, Title(i));
      t.SetText(3, "https://example.org/" + std::to_string(i));
      t.SetText(4, "Category " + std::to_string(i % 17));
      t.Post();
    }
  }
  fs::path p = Dir() / "data.sqlite";
  Check(sqlite3_open(p.c_str(), &g_db), g_db);
  std::string create = "CREATE TABLE data (recno INTEGER, mark TEXT";
  for (int k = 0; k < 12; ++k) create += ", t" + std::to_string(k) + " TEXT";
  create += ", date TEXT, descr TEXT, notes TEXT, logo BLOB, picture BLOB)";
  Check(sqlite3_exec(g_db, create.c_str(), nullptr, nullptr, nullptr), g_db);
  // One transaction around all inserts keeps the untimed load from committing each row.
  Check(sqlite3_exec(g_db, "BEGIN", nullptr, nullptr, nullptr), g_db);
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(g_db, "INSERT INTO data (recno, mark, t0, t1, t2) VALUES (?, ?, ?, ?, ?)", -1, &st, nullptr),
        g_db);
  for (int i = 0; i < kRecords; ++i) {
    std::string title = Title(i), addr = "https://example.org/" + std::to_string(i),
                cat = "Category " + std::to_string(i % 17);
    sqlite3_bind_int(st, 1, i + 1);
    sqlite3_bind_text(st, 2, i % 3 ? "2" : "0", 1, SQLITE_STATIC);
    // SQLITE_TRANSIENT makes SQLite copy the text, since these strings die at the end of each pass
    // while the bindings stay until rebound.
    sqlite3_bind_text(st, 3, title.data(), int(title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 4, addr.data(), int(addr.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, cat.data(), int(cat.size()), SQLITE_TRANSIENT);
    Check(sqlite3_step(st), g_db);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  Check(sqlite3_exec(g_db, "COMMIT", nullptr, nullptr, nullptr), g_db);
}

// The later benchmarks need the tag and the SQLite index, also when the
// build benchmarks are filtered out.
void EnsureIndexes() {
  // Callable many times: the tag is added only when the table has none, so TITLE is tag 0, and the
  // SQLite index uses IF NOT EXISTS.
  Setup();
  Table t(Dir(), "data.dbf");
  // Tags are added with the table opened exclusively, as in the build benchmarks.
  t.SetExclusive(true);
  t.Open();
  if (t.TagCount() == 0) t.AddTag("TITLE", kTagExpr, 16);
  Check(sqlite3_exec(g_db, (std::string("CREATE INDEX IF NOT EXISTS title ON data (") + kSqlExpr + ")").c_str(),
                     nullptr, nullptr, nullptr),
        g_db);
}

// ---------------------------------------------------------------- build

void BM_BuildTag_Dbase(benchmark::State& state) {
  Setup();
  Table t(Dir(), "data.dbf");
  t.SetExclusive(true);
  t.Open();
  for (auto _ : state) {
    // Removing old tags is untimed so only AddTag is measured; deleting from the last index down
    // keeps the remaining indices valid.
    state.PauseTiming();
    // Here TITLE is the only tag; once the loop ends it stays, which the later benchmarks rely on.
    for (int i = t.TagCount() - 1; i >= 0; --i) t.DeleteTag(t.TagName(i));
    state.ResumeTiming();
    t.AddTag("TITLE", kTagExpr, 16);
  }
}

void BM_BuildTag_Sqlite(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    // The drop is untimed; the index made by the last pass remains for the later benchmarks.
    Check(sqlite3_exec(g_db, "DROP INDEX IF EXISTS title", nullptr, nullptr, nullptr), g_db);
    state.ResumeTiming();
    Check(sqlite3_exec(g_db, (std::string("CREATE INDEX title ON data (") + kSqlExpr + ")").c_str(), nullptr, nullptr,
                       nullptr),
          g_db);
  }
}

// A new two-field sort: category, then title (SQLite: an index on the two
// expressions).
const char* kTwoFieldExpr = "UPPER(SUBSTR(CAT1, 1, 49))+UPPER(SUBSTR(TITLE, 1, 50))";
// The two truncations add up to 99 bytes, the length of the single-field keys.
const char* kTwoFieldSql = "upper(substr(t2, 1, 49)), upper(substr(t0, 1, 50))";

void BM_BuildTwoFieldTag_Dbase(benchmark::State& state) {
  EnsureIndexes();
  Table t(Dir(), "data.dbf");
  t.SetExclusive(true);
  t.Open();
  for (auto _ : state) {
    state.PauseTiming();
    // A count above one means SORT2 is left from the previous pass; at this point in the
    // registered order TITLE is the only other tag.
    if (t.TagCount() > 1) t.DeleteTag("SORT2");
    state.ResumeTiming();
    t.AddTag("SORT2", kTwoFieldExpr, 16);
  }
  // Removed afterwards so EnsureTagCount sees only TITLE: with SORT2 left over, TagCount would be
  // 2 and the loop there would start at kMoreTags[1], skipping ADDR.
  t.DeleteTag("SORT2");
}

void BM_BuildTwoFieldTag_Sqlite(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    state.PauseTiming();
    Check(sqlite3_exec(g_db, "DROP INDEX IF EXISTS sort2", nullptr, nullptr, nullptr), g_db);
    state.ResumeTiming();
    Check(sqlite3_exec(g_db, (std::string("CREATE INDEX sort2 ON data (") + kTwoFieldSql + ")").c_str(), nullptr,
                       nullptr, nullptr),
          g_db);
  }
  // Dropped as well, so the SQLite schema holds the same indexes as the table's tags.
  Check(sqlite3_exec(g_db, "DROP INDEX IF EXISTS sort2", nullptr, nullptr, nullptr), g_db);
}

// ---------------------------------------------------------------- 26 counts

std::pair<std::string, std::string> LetterBounds(char letter) {
  // For 'M' the range runs from "M" to "M\xFF", every upper-cased key starting with M. A's lower
  // bound and Z's upper bound are widened so keys starting with digits or non-ASCII letters fall
  // into A or Z, letting the 26 counts add up to kRecords.
  return {letter == 'A' ? "\x01" : std::string(1, letter), letter == 'Z' ? "\xFF" : std::string(1, letter) + "\xFF"};
}

void BM_LetterCounts_Dbase(benchmark::State& state) {
  EnsureIndexes();
  Table t(Dir(), "data.dbf");
  // The active tag is chosen before Open, and the range on field 2 is applied through it.
  t.SetActiveTag("TITLE");
  t.Open();
  uint64_t total = 0;
  for (auto _ : state) {
    // Reset on each pass so the check below sees one pass's sum, which must equal kRecords.
    total = 0;
    for (char letter = 'Z'; letter >= 'A'; --letter) {
      auto [lo, hi] = LetterBounds(letter);
      t.SetRangeStart({{2, lo}});
      t.SetRangeEnd({{2, hi}});
      t.ApplyRange();
      total += t.RecordCount();
    }
  }
  if (total != uint64_t(kRecords)) state.SkipWithError("letter counts do not add up");
}

void BM_LetterCounts_Sqlite(benchmark::State& state) {
  EnsureIndexes();
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(g_db, (std::string("SELECT COUNT(*) FROM data WHERE ") + kSqlExpr + " BETWEEN ? AND ?").c_str(),
                           -1, &st, nullptr),
        g_db);
  int64_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (char letter = 'Z'; letter >= 'A'; --letter) {
      auto [lo, hi] = LetterBounds(letter);
      // BETWEEN includes both bounds, matching the range start and end given to the table.
      sqlite3_bind_text(st, 1, lo.data(), int(lo.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, hi.data(), int(hi.size()), SQLITE_TRANSIENT);
      Check(sqlite3_step(st), g_db);
      total += sqlite3_column_int64(st, 0);
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  // No sum check here; the total is reported as a counter to compare with the table's.
  state.counters["records"] = double(total);
}

// ---------------------------------------------------------------- seeks

std::vector<int> SeekTargets() {
  // A fixed seed gives both sides the same 10,000 targets; repeats are possible, and each target
  // lies in 0..kRecords-1, the indices Setup used.
  std::vector<int> v;
  std::mt19937 rng(17);
  for (int i = 0; i < kSeeks; ++i) v.push_back(int(rng() % kRecords));
  return v;
}

void BM_ExactSeeks_Dbase(benchmark::State& state) {
  EnsureIndexes();
  auto targets = SeekTargets();
  std::vector<std::string> titles;
  for (int i : targets) titles.push_back(Title(i));
  Table t(Dir(), "data.dbf");
  t.SetActiveTag("TITLE");
  t.Open();
  int found = 0;
  for (auto _ : state) {
    found = 0;
    // FindKey on the full title: since the key holds the whole title, each target must be found,
    // or the error below is raised.
    for (const auto& title : titles) found += t.FindKey({{2, title}}) ? 1 : 0;
  }
  if (found != kSeeks) state.SkipWithError("a seek missed");
}

void BM_ExactSeeks_Sqlite(benchmark::State& state) {
  EnsureIndexes();
  auto targets = SeekTargets();
  std::vector<std::string> keys;
  for (int i : targets) {
    std::string k = Title(i);
    // SQLite's upper() folds only ASCII letters, so the key is upper-cased the same way: 'a' (97)
    // minus 32 gives 'A' (65), and bytes of "café" or "Zürich" outside a..z stay as they are.
    for (auto& c : k)
      if (c >= 'a' && c <= 'z') c = char(c - 32);
    keys.push_back(k);
  }
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(g_db, (std::string("SELECT * FROM data WHERE ") + kSqlExpr + " = ? LIMIT 1").c_str(), -1,
                           &st, nullptr),
        g_db);
  int found = 0;
  for (auto _ : state) {
    found = 0;
    for (const auto& k : keys) {
      // SQLITE_STATIC is enough here because keys outlives every use of the statement.
      sqlite3_bind_text(st, 1, k.data(), int(k.size()), SQLITE_STATIC);
      if (sqlite3_step(st) == SQLITE_ROW) ++found;
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  if (found != kSeeks) state.SkipWithError("a seek missed");
}

// ---------------------------------------------------------------- paging

void BM_PageThroughTable_Dbase(benchmark::State& state) {
  EnsureIndexes();
  Table t(Dir(), "data.dbf");
  t.SetActiveTag("TITLE");
  t.Open();
  size_t bytes = 0, rows = 0;
  for (auto _ : state) {
    bytes = rows = 0;
    // With 100,000 records this is 5,000 pages; each starts again from First and moves forward, as
    // a list that jumps to a page would.
    for (int start = 0; start < kRecords; start += kPage) {
      // A list page: go to its position, then show its records.
      t.First();
      t.MoveBy(start);
      // Eof stops a short last page when kRecords is not a multiple of 20.
      for (int k = 0; k < kPage && !t.Eof(); ++k) {
        bytes += t.AsText(2).size();
        ++rows;
        t.Next();
      }
    }
  }
  if (rows != size_t(kRecords)) state.SkipWithError("paging missed records");
  state.counters["bytes"] = double(bytes);
}

void BM_PageThroughTable_Sqlite(benchmark::State& state) {
  EnsureIndexes();
  sqlite3_stmt* st = nullptr;
  Check(sqlite3_prepare_v2(g_db, (std::string("SELECT t0 FROM data ORDER BY ") + kSqlExpr + " LIMIT ? OFFSET ?").c_str(),
                           -1, &st, nullptr),
        g_db);
  size_t bytes = 0, rows = 0;
  for (auto _ : state) {
    bytes = rows = 0;
    // OFFSET makes SQLite step past start rows for each page, so later pages cost more, as MoveBy
    // may on the table side.
    for (int start = 0; start < kRecords; start += kPage) {
      sqlite3_bind_int(st, 1, kPage);
      sqlite3_bind_int(st, 2, start);
      while (sqlite3_step(st) == SQLITE_ROW) {
        bytes += size_t(sqlite3_column_bytes(st, 0));
        ++rows;
      }
      sqlite3_reset(st);
    }
  }
  sqlite3_finalize(st);
  if (rows != size_t(kRecords)) state.SkipWithError("paging missed records");
  state.counters["bytes"] = double(bytes);
}

// ---------------------------------------------------------------- more tags

// Every sort a user ever chose stays a tag of the table: the tags beyond the
// title's, added in this order (SQLite: an index on each expression).
const char* kMoreTags[][2] = {
    {"ADDR", "UPPER(SUBSTR(ADDRESS, 1, 99))"}, {"CAT", "UPPER(SUBSTR(CAT1, 1, 99))"},
    {"ENTRY", "STR(RECNO, 20, 4)"},            {"MARKED", "MARK+STR(RECNO, 20, 4)"},
    {"CAT2", "UPPER(SUBSTR(CAT2, 1, 99))"},    {"KEYW", "UPPER(SUBSTR(KEYWORDS, 1, 99))"},
    {"EMAIL", "UPPER(SUBSTR(EMAIL, 1, 99))"},  {"TYPE", "UPPER(SUBSTR(TYPE, 1, 99))"},
    {"DATE", "DTOS(DATE)"}};
// Paired by index with kMoreTags; the column names follow the t0..t6 mapping of the table fields.
const char* kMoreSql[] = {"upper(substr(t1, 1, 99))", "upper(substr(t2, 1, 99))", "recno", "mark, recno",
                          "upper(substr(t3, 1, 99))", "upper(substr(t4, 1, 99))", "upper(substr(t5, 1, 99))",
                          "upper(substr(t6, 1, 99))", "date"};

// Assumes the tags are TITLE followed by a prefix of kMoreTags: from 1 tag, EnsureTagCount(4) adds
// ADDR, CAT and ENTRY as tags 1 to 3 and indexes more1 to more3. n may reach 10, the nine entries
// plus TITLE.
void EnsureTagCount(int n) {
  EnsureIndexes();
  Table t(Dir(), "data.dbf");
  t.SetExclusive(true);
  t.Open();
  for (int i = t.TagCount(); i < n; ++i) {
    t.AddTag(kMoreTags[i - 1][0], kMoreTags[i - 1][1], 16);
    // IF NOT EXISTS keeps this idempotent when the SQLite indexes already exist from an earlier
    // call.
    Check(sqlite3_exec(g_db, ("CREATE INDEX IF NOT EXISTS more" + std::to_string(i) + " ON data (" + kMoreSql[i - 1] + ")").c_str(),
                       nullptr, nullptr, nullptr),
          g_db);
  }
}

// Opening the table shared (SQLite: opening the database and preparing a
// statement, which reads the schema). With count: the title tag active and
// one letter count, which reads that tag's tree.
void BM_OpenTable_Dbase(benchmark::State& state) {
  // range(0) is the tag count to reach, range(1) whether to also count; the table is constructed
  // inside the loop so each pass pays a fresh open.
  EnsureTagCount(int(state.range(0)));
  const bool count = state.range(1) != 0;
  for (auto _ : state) {
    Table t(Dir(), "data.dbf");
    if (count) t.SetActiveTag("TITLE");
    t.Open();
    if (count) {
      t.SetRangeStart({{2, "M"}});
      t.SetRangeEnd({{2, "M\xFF"}});
      t.ApplyRange();
      benchmark::DoNotOptimize(t.RecordCount());
    }
  }
  state.counters["tags"] = double(state.range(0));
}

void BM_OpenTable_Sqlite(benchmark::State& state) {
  EnsureTagCount(int(state.range(0)));
  const bool count = state.range(1) != 0;
  for (auto _ : state) {
    sqlite3* db = nullptr;
    // A new connection on each pass, separate from g_db, so schema reading is part of what is
    // timed.
    Check(sqlite3_open((Dir() / "data.sqlite").c_str(), &db), db);
    sqlite3_stmt* st = nullptr;
    // Preparing reads the schema, as opening reads the tag table.
    Check(sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM data WHERE ") + kSqlExpr + " BETWEEN 'M' AND 'M\xFF'").c_str(),
                             -1, &st, nullptr),
          db);
    // The statement is prepared either way; only the count variant steps it.
    if (count) {
      Check(sqlite3_step(st), db);
      benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  state.counters["tags"] = double(state.range(0));
}

// Resident size of a process holding the table with ten tags open: at
// open, after a count (its tag's tree read), and after a write (every tree
// read, which is what every open cost before trees were read when used).
long ResidentKiB() {
  long pages = 0, resident = 0;
  // statm's first two numbers are total and resident pages; with 4096-byte pages each page is 4
  // KiB. If the file cannot be opened or parsed the result is 0.
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Heap in use: resident size alone hides memory freed by earlier
// benchmarks and taken again.
long HeapKiB() { return long(::mallinfo2().uordblks / 1024); }

void BM_ResidentWithTenTags_Dbase(benchmark::State& state) {
  EnsureTagCount(10);
  for (auto _ : state) {
    // Baselines are taken before the table object exists, so each counter is the growth caused by
    // opening, counting and writing.
    long base = ResidentKiB(), heap = HeapKiB();
    Table t(Dir(), "data.dbf");
    t.SetActiveTag("TITLE");
    t.Open();
    long opened = ResidentKiB(), opened_heap = HeapKiB();
    benchmark::DoNotOptimize(t.RecordCount());
    long counted = ResidentKiB(), counted_heap = HeapKiB();
    t.GotoRecNo(1);
    t.Edit();
    // Field 3 is ADDRESS, covered by the ADDR tag; appending a space makes the Post a real change
    // to record 1.
    t.SetText(3, t.AsText(3) + " ");
    t.Post();
    long written = ResidentKiB(), written_heap = HeapKiB();
    state.counters["rss_open_KiB"] = double(opened - base);
    state.counters["rss_count_KiB"] = double(counted - base);
    state.counters["rss_all_trees_KiB"] = double(written - base);
    state.counters["heap_open_KiB"] = double(opened_heap - heap);
    state.counters["heap_count_KiB"] = double(counted_heap - heap);
    state.counters["heap_all_trees_KiB"] = double(written_heap - heap);
  }
}

// ---------------------------------------------------------------- another user

// One letter count in a second user's cursor right after the first user
// changed a title (SQLite: a second connection, after the first's UPDATE).
void BM_CountAfterOtherUsersEdit_Dbase(benchmark::State& state) {
  EnsureTagCount(int(state.range(0)));
  // Two separate cursors on one file, both opened shared; the range is set once, outside the loop.
  Table writer(Dir(), "data.dbf"), reader(Dir(), "data.dbf");
  writer.Open();
  reader.SetActiveTag("TITLE");
  reader.Open();
  reader.SetRangeStart({{2, "M"}});
  reader.SetRangeEnd({{2, "M\xFF"}});
  reader.ApplyRange();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Spreads edits over the table: with 100,000 records, i = 0 edits record 1, i = 1 record 7920,
    // i = 2 record 15839.
    writer.GotoRecNo(RecNo(1 + (i * 7919) % kRecords));
    writer.Edit();
    // Titles alternate between "Zulu ..." and "Mike ...", so the M count can change between
    // passes.
    writer.SetText(2, (i % 2 ? "Mike " : "Zulu ") + std::to_string(i));
    writer.Post();
    ++i;
    state.ResumeTiming();
    // Only the reader's count is timed; the writer's edit and post run with timing paused.
    benchmark::DoNotOptimize(reader.RecordCount());
  }
}

void BM_CountAfterOtherUsersEdit_Sqlite(benchmark::State& state) {
  EnsureTagCount(int(state.range(0)));
  sqlite3* other = nullptr;
  Check(sqlite3_open((Dir() / "data.sqlite").c_str(), &other), other);
  sqlite3_stmt* upd = nullptr;
  sqlite3_stmt* cnt = nullptr;
  // Rowids follow the insert order from 1, so rowid matches the record number the table side
  // edits.
  Check(sqlite3_prepare_v2(other, "UPDATE data SET t0 = ? WHERE rowid = ?", -1, &upd, nullptr), other);
  Check(sqlite3_prepare_v2(g_db, (std::string("SELECT COUNT(*) FROM data WHERE ") + kSqlExpr + " BETWEEN 'M' AND 'M\xFF'").c_str(),
                           -1, &cnt, nullptr),
        g_db);
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::string title = (i % 2 ? "Mike " : "Zulu ") + std::to_string(i);
    sqlite3_bind_text(upd, 1, title.data(), int(title.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upd, 2, 1 + (i * 7919) % kRecords);
    Check(sqlite3_step(upd), other);
    sqlite3_reset(upd);
    ++i;
    state.ResumeTiming();
    // Counted on g_db, the first connection, after the second one's UPDATE.
    Check(sqlite3_step(cnt), g_db);
    benchmark::DoNotOptimize(sqlite3_column_int64(cnt, 0));
    sqlite3_reset(cnt);
  }
  sqlite3_finalize(upd);
  sqlite3_finalize(cnt);
  sqlite3_close(other);
}

// Registration order is run order: the tag builds come first, while TITLE is the only tag, and
// EnsureTagCount later grows the count.
BENCHMARK(BM_BuildTag_Dbase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildTag_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LetterCounts_Dbase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LetterCounts_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExactSeeks_Dbase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExactSeeks_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageThroughTable_Dbase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PageThroughTable_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BuildTwoFieldTag_Dbase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildTwoFieldTag_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
// Tags accumulate from here on: 1, then 4, then 10.
BENCHMARK(BM_OpenTable_Dbase)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenTable_Sqlite)->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond)->Iterations(20);
// Arg(4) brings the table to four tags and SQLite to the matching indexes before the
// edit-then-count runs.
BENCHMARK(BM_CountAfterOtherUsersEdit_Dbase)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CountAfterOtherUsersEdit_Sqlite)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenTable_Dbase)->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_OpenTable_Sqlite)->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond)->Iterations(20);
// Runs last, after ten tags exist, though EnsureTagCount(10) would add them anyway.
BENCHMARK(BM_ResidentWithTenTags_Dbase)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // g_db stays null when no selected benchmark ran Setup.
  if (g_db) sqlite3_close(g_db);
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing at exit; calling Dir() here
  // creates the directory if nothing used it yet.
  fs::remove_all(Dir(), ec);
  return 0;
}
