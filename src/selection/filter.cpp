/*
 * Holds filter conditions and evaluates them. Each TFilter keeps a field position, a value kind,
 * an operator and the values as typed. ReadValues parses those values into numbers or dates, and
 * Holds tests one field value against one condition. Passes requires every set condition to hold,
 * and its outcome is stored as a one-character mark, either per record by the before-post hook or
 * for the whole table by Apply. The list is written as a tagged stream to the settings file and to
 * filter templates.
 */
#include "selection/filter.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/dbase/table.h"
#include "shell/event_pump.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/progress.h"
#include "shell/tagged_stream.h"
#include "shell/templates.h"
#include "tables/database.h"
#include "tables/template_layout.h"

namespace quillary::selection {

QString text::RecordsKeptMark(int count) {
  return QString("%1 record(s) in use by another user - their filter marks were not changed.").arg(count);
}

// ============================================================ reading values

std::optional<double> ValueReader::Number(const QString& input) const {
  // Group separators are dropped before the locale parses, so with a locale grouping by commas
  // "1,234.5" reads as 1234.5; blank input has no value.
  QString t = input.trimmed();
  const QString group = locale_.groupSeparator();
  if (!group.isEmpty()) t.remove(group);
  // A locale whose group separator is a no-break space is typed with a plain one.
  if (group == QString(QChar(0x00A0)) || group == QString(QChar(0x202F))) t.remove(' ');
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double v = locale_.toDouble(t, &ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<QDate> ValueReader::Date(const QString& input) const {
  // Three runs of digits split by "/", "." or "-", with spaces allowed; which run is the year is
  // settled below.
  static const QRegularExpression parts(R"(^\s*(\d{1,4})\s*[/.\-]\s*(\d{1,2})\s*[/.\-]\s*(\d{1,4})\s*$)");
  const QRegularExpressionMatch m = parts.match(input);
  if (!m.hasMatch()) return std::nullopt;
  const QString a = m.captured(1), b = m.captured(2), c = m.captured(3);
  QString ys, ms, ds;
  // Format 1 is day first, 2 is year first, anything else is month first: "12/03/24" is 3 December
  // 2024 under 0 and 12 March 2024 under 1.
  switch (dateFormat_) {
    case 1: ds = a; ms = b; ys = c; break;
    case 2: ys = a; ms = b; ds = c; break;
    default: ms = a; ds = b; ys = c; break;
  }
  // Month and day take at most two digits and a year never three, so a four-digit first run only
  // passes as a year in format 2.
  if (ms.size() > 2 || ds.size() > 2 || ys.size() == 3) return std::nullopt;
  int y = ys.toInt();
  // Two-digit years fall into the window 1950..2049.
  if (ys.size() <= 2) y += y < 50 ? 2000 : 1900;
  const QDate d(y, ms.toInt(), ds.toInt());
  if (!d.isValid()) return std::nullopt;
  return d;
}

uint8_t ValueKindOf(const dbase::FieldDef& field) {
  switch (tables::KindOf(field)) {
    case tables::Kind::Numeric: return vkNumeric;
    case tables::Kind::Date: return vkDate;
    default: return vkText;
  }
}

void ReadValues(TFilter& f, const ValueReader& reader) {
  // Upper-casing here lets Holds compare text without regard to case, against an upper-cased field
  // value.
  f.Value1 = f.Value1.toUpper();
  f.Value2 = f.Value2.toUpper();
  // Cleared first, so a parse of earlier values never survives a change.
  f.NumbersValid = f.DatesValid = false;
  f.Number1 = f.Number2 = 0;
  f.Date1 = f.Date2 = QDate();
  // The single-value operators try a number first, then a date: "12" is only ever a number, and
  // "03/04/24" only a date.
  if (f.Operator <= opGreater) {
    if (auto n = reader.Number(f.Value1)) {
      f.NumbersValid = true;
      f.Number1 = *n;
    } else if (auto d = reader.Date(f.Value1)) {
      f.DatesValid = true;
      f.Date1 = *d;
    }
  } else if (f.Operator == opBetween) {
    auto n1 = reader.Number(f.Value1), n2 = reader.Number(f.Value2);
    if (n1 && n2) {
      f.NumbersValid = true;
      f.Number1 = *n1;
      f.Number2 = *n2;
    } else {
      auto d1 = reader.Date(f.Value1), d2 = reader.Date(f.Value2);
      if (d1 && d2) {
        f.DatesValid = true;
        f.Date1 = *d1;
        f.Date2 = *d2;
      }
    }
  }
}

// ============================================================== comparisons

namespace {

// Built on <, <= and == alone, which is all CodeText defines. Between is exclusive at both ends:
// between 1 and 5 holds for 3 but not for 1 or 5.
template <typename T>
bool Compare(int op, const T& x, const T& a, const T& b) {
  switch (op) {
    case opLess: return x < a;
    case opLessEqual: return x <= a;
    case opEqual: return x == a;
    case opGreaterEqual: return !(x < a);
    case opGreater: return a < x;
    case opBetween: return a < x && x < b;
    default: return false;
  }
}

// Character codes, as the conditions compare text.
struct CodeText {
  QString s;
  // Compares code units with case kept; callers upper-case both sides first.
  bool operator<(const CodeText& o) const { return QString::compare(s, o.s, Qt::CaseSensitive) < 0; }
  bool operator<=(const CodeText& o) const { return !(o < *this); }
  bool operator==(const CodeText& o) const { return s == o.s; }
};

// A condition value that is no date compares as "01/01/01" month first.
QDate DefaultDate() { return ValueReader(QLocale::c(), 0).Date("01/01/01").value_or(QDate(2001, 1, 1)); }
// An empty date field compares as the engine's day zero.
const QDate kDayZero(1899, 12, 30);

// A missing or invalid date counts as day zero, so it is less than any later date.
int64_t Day(const std::optional<QDate>& d) { return (d && d->isValid() ? *d : kDayZero).toJulianDay(); }

}  // namespace

bool Holds(const TFilter& f, const FieldValue& x, const ValueReader& reader) {
  if (f.NotSet != 0) return true;
  if (f.Operator == opOneOf) {
    for (const QString& entry : f.Values) {
      if (entry.trimmed().isEmpty()) continue;  // blank lines choose nothing
      switch (f.ValueKind) {
        case vkNumeric:
          // An entry that is no number matches a value of 0.
          if (x.number == reader.Number(entry).value_or(0)) return true;
          break;
        case vkDate:
          if (Day(x.date) == reader.Date(entry).value_or(DefaultDate()).toJulianDay()) return true;
          break;
        default:
          // Text entries match whole values without regard to case.
          if (x.text.toUpper() == entry.toUpper()) return true;
          break;
      }
    }
    return false;
  }
  switch (f.ValueKind) {
    case vkNumeric: {
      // Condition values that are not numbers compare as 0.
      const double a = f.NumbersValid ? f.Number1 : 0, b = f.NumbersValid ? f.Number2 : 0;
      return Compare(f.Operator, x.number, a, b);
    }
    case vkDate: {
      const QDate a = f.DatesValid ? f.Date1 : DefaultDate(), b = f.DatesValid ? f.Date2 : DefaultDate();
      return Compare<int64_t>(f.Operator, Day(x.date), a.toJulianDay(), b.toJulianDay());
    }
    default: {
      // A text field is compared as numbers when both the condition and the field text parse as
      // numbers: "10" less than "9" is false here, though true by character codes.
      if (f.NumbersValid)
        if (auto n = reader.Number(x.text)) return Compare(f.Operator, *n, f.Number1, f.Number2);
      if (f.DatesValid)
        if (auto d = reader.Date(x.text))
          return Compare<int64_t>(f.Operator, d->toJulianDay(), f.Date1.toJulianDay(), f.Date2.toJulianDay());
      // Otherwise by character codes, with the field upper-cased to match Value1 and Value2.
      return Compare(f.Operator, CodeText{x.text.toUpper()}, CodeText{f.Value1}, CodeText{f.Value2});
    }
  }
}

// ================================================================ the list

namespace {
// While off, EvaluateRecord writes no marks; Apply turns it on and leaves it on.
bool evaluation = false;
}
void SetEvaluation(bool on) { evaluation = on; }
bool EvaluationOn() { return evaluation; }

TFilterList& Filters() {
  static TFilterList list;
  return list;
}

bool TFilterList::AnySet() const {
  for (const TFilter& f : items_)
    if (f.NotSet == 0) return true;
  return false;
}

void TFilterList::AddCondition(int fieldPos) {
  TFilter f;
  // Appends without looking for a condition on the same field; ReadFrom refuses a list that names
  // one field twice.
  f.FieldPos = uint8_t(fieldPos);
  items_.push_back(f);
}

void TFilterList::SetCondition(int index, const QString& value1, const QString& value2, int kind, int op) {
  if (index < 0 || index >= Count()) return;
  TFilter& f = items_[size_t(index)];
  f.Value1 = value1;
  f.Value2 = value2;
  f.ValueKind = uint8_t(kind);
  f.Operator = uint8_t(op);
  // Parsed before NotSet is cleared, so the condition turns on with its numbers and dates in
  // place.
  ReadValues(f, Reader());
  f.NotSet = 0;
}

void TFilterList::DeleteCondition(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

int TFilterList::IndexOfField(int fieldPos) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)].FieldPos == fieldPos) return i;
  return -1;
}

// The system locale and the filter date format option, read again on each call.
ValueReader TFilterList::Reader() const { return ValueReader(QLocale(), Opt().FilterDateFormat); }

// ================================================================== files

QByteArray TFilterList::Bytes() const {
  // Per condition: four raw bytes in this order, the two values, then a nested list of the one-of
  // entries; ReadFrom reads them in the same order.
  StreamWriter w;
  w.WriteListBegin();
  for (const TFilter& f : items_) {
    w.WriteRawUInt8(f.FieldPos);
    w.WriteRawUInt8(f.ValueKind);
    w.WriteRawUInt8(f.NotSet);
    w.WriteRawUInt8(f.Operator);
    w.WriteString(f.Value1);
    w.WriteString(f.Value2);
    w.WriteListBegin();
    for (const QString& v : f.Values) w.WriteString(v);
    w.WriteListEnd();
  }
  w.WriteListEnd();
  return w.Bytes();
}

namespace {

// The fields a condition may name: the user fields that are neither memo
// nor picture, by the open table or, without one, by the shipped layout.
bool FilterableField(int pos) {
  // Positions outside the user fields are never filterable.
  if (pos < tables::kFirstUserField || pos >= tables::kRecordFieldCount) return false;
  const tables::CurrentDatabase& db = tables::Db();
  if (db.Data.IsOpen()) return !db.Kinds.IsMemo(pos) && !db.Kinds.IsPicture(pos);
  // Static: the shipped layout is read once, on the first call made without an open table.
  static const std::vector<dbase::FieldDef> fields = tables::RecordTableFields();
  const tables::Kind k = tables::KindOf(fields[size_t(pos)]);
  return k != tables::Kind::Memo && k != tables::Kind::Picture;
}

}  // namespace

bool TFilterList::ReadBytes(const QByteArray& data) {
  StreamReader r(data);
  return ReadFrom(r);
}

// Conditions are gathered locally and appended to items_ only on success, so loaders that replace
// the list clear it first; any stream error empties the list.
bool TFilterList::ReadFrom(StreamReader& r) {
  std::vector<TFilter> read;
  try {
    r.ReadListBegin();
    while (!r.EndOfList()) {
      TFilter f;
      f.FieldPos = r.ReadRawUInt8();
      f.ValueKind = r.ReadRawUInt8();
      f.NotSet = r.ReadRawUInt8();
      f.Operator = r.ReadRawUInt8();
      // Each condition must name a filterable field, a known operator and one of the three value
      // kinds, or the whole stream is refused.
      if (!FilterableField(f.FieldPos) || f.Operator > kLastOperator ||
          (f.ValueKind != vkText && f.ValueKind != vkNumeric && f.ValueKind != vkDate))
        throw StreamError("bad condition");
      for (const TFilter& g : read)
        if (g.FieldPos == f.FieldPos) throw StreamError("field twice");
      f.Value1 = r.ReadString();
      f.Value2 = r.ReadString();
      r.ReadListBegin();
      while (!r.EndOfList()) f.Values << r.ReadString();
      r.ReadListEnd();
      read.push_back(std::move(f));
    }
    r.ReadListEnd();
    // A condition naming field 0 reads as the end of the list: what follows
    // it tells the damage.
    if (!r.AtEnd()) throw StreamError("data after the list");
  } catch (const StreamError&) {
    items_.clear();
    return false;
  }
  const ValueReader reader = Reader();
  for (TFilter& f : read) {
    // Numbers and dates are not stored in the file; they are parsed again with this run's locale
    // and date format.
    ReadValues(f, reader);
    items_.push_back(std::move(f));
  }
  return true;
}

bool TFilterList::LoadFromFile(const QString& path) {
  std::optional<StreamReader> r;
  try {
    r.emplace(StreamReader::FromFile(path));
  } catch (const StreamError&) {
    return false;  // missing or unreadable: the list stays as it is
  }
  // A stream that opens but does not parse empties the list.
  return ReadFrom(*r);
}

bool TFilterList::SaveToFile(const QString& path) const {
  StreamWriter w;
  w.WriteRaw(Bytes());
  try {
    w.SaveToFile(path);
  } catch (const StreamError&) {
    return false;
  }
  return true;
}

void TFilterList::LoadUserFilter() {
  // Cleared first, so a failed load leaves no conditions.
  Clear();
  LoadFromFile(Opt().SettingsFile(kFilterFile));
}

bool TFilterList::SaveUserFilter() const {
  if (SaveToFile(Opt().SettingsFile(kFilterFile))) return true;
  Msg().Error(text::kSaveFailed);
  return false;
}

// ============================================================= evaluation

bool TFilterList::Passes(const dbase::Table& t, const ValueReader& reader) const {
  for (const TFilter& f : items_) {
    if (f.NotSet != 0) continue;
    FieldValue x;
    try {
      switch (f.ValueKind) {
        case vkNumeric: x.number = t.AsNumber(f.FieldPos); break;
        case vkDate:
          if (auto d = t.AsDate(f.FieldPos)) x.date = QDate(int(d->year()), unsigned(d->month()), unsigned(d->day()));
          break;
        default: x.text = QString::fromStdString(t.AsText(f.FieldPos)); break;
      }
    } catch (const dbase::EngineError&) {
      // An unreadable value is compared as an empty one.
    }
    if (!Holds(f, x, reader)) return false;
  }
  return true;
}

void TFilterList::EvaluateRecord(dbase::Table& t) {
  if (!evaluation) return;
  const bool passes = Passes(t, Reader());
  t.SetText(tables::kFilterMarkField, std::string(1, passes ? tables::kMarkPasses : tables::kMarkFails));
}

namespace {
// Set while the before-post evaluation runs or a pass has taken it off the
// table: nothing it does itself comes back into it.
bool detached = false;

struct Detach {
  bool was;
  // Keeps the previous state and restores it on scope exit, exceptions included, so nested uses
  // work.
  Detach() : was(detached) { detached = true; }
  ~Detach() { detached = was; }
};
}  // namespace

void TFilterList::EvaluateBeforePost(dbase::Table& t) {
  if (detached) return;
  Detach d;
  // With no conditions every record is marked as passing; with conditions but evaluation off, only
  // a blank mark is filled and a set mark is kept.
  if (items_.empty() || !evaluation) {
    // No record hides from both views: a blank mark passes.
    if (items_.empty() || t.IsEmpty(tables::kFilterMarkField))
      t.SetText(tables::kFilterMarkField, std::string(1, tables::kMarkPasses));
    return;
  }
  EvaluateRecord(t);
}

void TFilterList::BindTable(dbase::Table* table) {
  table_ = table;
  if (table) table->SetBeforePost([this](dbase::Table& t) { EvaluateBeforePost(t); });
}

bool TFilterList::Apply(int* kept) {
  if (kept) *kept = 0;
  // Returns false, with nothing done, when there are no conditions or no open bound table.
  if (items_.empty() || !table_ || !table_->IsOpen()) return false;
  dbase::Table& t = *table_;
  WaitCursor wait;
  ProgressWindow progress(text::kApplyCaption);
  progress.Show();
  Detach d;  // the pass sets each mark itself
  // Left on after the pass, so later posts evaluate their records.
  evaluation = true;
  const ValueReader reader = Reader();
  int held = 0;
  try {
    // Cancelling the range lets the pass reach records outside it.
    if (t.HasRange()) t.CancelRange();
    t.SetActiveTag("");
    // One batch for the whole pass: the changed marks reach the file in
    // large writes and the tags in one merge, durable together at the end.
    // A table that cannot take one (opened read-only) goes record by record.
    try {
      t.BeginBatch();
    } catch (const dbase::EngineError&) {
    }
    t.First();
    const uint64_t total = t.RecordCount();
    progress.SetMaximum(100);
    uint64_t done = 0;
    while (!t.Eof()) {
      const char mark = Passes(t, reader) ? tables::kMarkPasses : tables::kMarkFails;
      std::string stored;
      try {
        stored = t.AsText(tables::kFilterMarkField);
      } catch (const dbase::EngineError&) {
      }
      // A mark that is already right is not written again.
      if (stored != std::string(1, mark)) {
        try {
          t.Edit();
          t.SetText(tables::kFilterMarkField, std::string(1, mark));
          t.Post();
        } catch (const dbase::DatabaseError&) {
          // Any DatabaseError leaves the record as it was: a pending edit is cancelled and the
          // record is counted in kept.
          if (t.State() != dbase::EditState::Browse) t.Cancel();
          ++held;  // another user holds it: it keeps its mark
        }
      }
      ++done;
      // Rounded percent: done 1 of 3 gives (100 + 1) / 3 = 33, done 2 gives 67; an empty table
      // shows 100.
      progress.SetPosition(total ? int((done * 100 + total / 2) / total) : 100);
      t.Next();
      PumpEvents();
    }
    if (t.InBatch()) t.EndBatch();
    t.First();
  } catch (...) {
    // Any other failure cancels a pending edit, ends the batch, still reports held records, and
    // rethrows.
    if (t.IsOpen() && t.State() != dbase::EditState::Browse) t.Cancel();
    if (t.IsOpen() && t.InBatch()) {
      try {
        t.EndBatch();
      } catch (...) {
        // The first failure is the one to report.
      }
    }
    if (kept) *kept = held;
    throw;
  }
  if (kept) *kept = held;
  return true;
}

// ================================================================== hooks

void InstallFilterHooks() {
  tables::CurrentDatabase& db = tables::Db();
  db.LoadFilterConditions = [] {
    Filters().LoadUserFilter();
    Filters().BindTable(&tables::Db().Data);
  };
  db.ClearFilterConditions = [] {
    Filters().Clear();
    Filters().BindTable(&tables::Db().Data);
  };
  db.SaveFilterConditions = [] { Filters().SaveUserFilter(); };
  db.EvaluateMark = [](dbase::Table& t) { Filters().EvaluateBeforePost(t); };
  // Template saving and loading go through the same list; loading clears first because ReadFrom
  // appends.
  FilterTemplates().SetContentHandlers([](const QString& path) { return Filters().SaveToFile(path); },
                                       [](const QString& path) {
                                         Filters().Clear();
                                         return Filters().LoadFromFile(path);
                                       });
}

}  // namespace quillary::selection
