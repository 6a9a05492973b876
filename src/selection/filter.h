// Filter conditions and the process-wide condition list: reading typed values
// as numbers and dates, the comparisons, the mark of one record, the pass over
// the whole data table, the before-post evaluation, and filter.dat / ".flt".
#pragma once

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tables/field_kinds.h"

namespace quillary::dbase {
class Table;
}
namespace quillary {
class StreamReader;
}

namespace quillary::selection {

enum FilterOperator : uint8_t { opLess = 0, opLessEqual, opEqual, opGreaterEqual, opGreater, opBetween, opOneOf };
inline constexpr int kLastOperator = opOneOf;

// The kind a condition was set for.
enum FilterValueKind : uint8_t { vkText = 1, vkNumeric = 6, vkDate = 9 };

inline const QString kFilterFile = "filter.dat";
namespace text {
inline const QString kSaveFailed = "Error Saving Filter to a file.";
inline const QString kLoadTemplateFailed = "Error Loading Template.";
inline const QString kApplyCaption = "Applying Filter - Please Wait...";
QString RecordsKeptMark(int count);
}  // namespace text

struct TFilter {
  uint8_t FieldPos = 0;
  uint8_t ValueKind = vkText;
  uint8_t NotSet = 1;
  uint8_t Operator = opLess;
  QString Value1, Value2;
  QStringList Values;
  bool NumbersValid = false;
  double Number1 = 0, Number2 = 0;
  bool DatesValid = false;
  QDate Date1, Date2;
};

// Reads typed values the way the conditions compare them: numbers with the
// locale's separators, dates in the order of a date format index (0 m/d/y,
// 1 d/m/y, 2 y/m/d, any other m/d/y).
class ValueReader {
 public:
  ValueReader(QLocale locale, int dateFormat) : locale_(std::move(locale)), dateFormat_(dateFormat) {}
  std::optional<double> Number(const QString& text) const;
  std::optional<QDate> Date(const QString& text) const;
  int DateFormat() const { return dateFormat_; }

 private:
  QLocale locale_;
  int dateFormat_;
};

// The kind a field is filtered as: 1, 6 or 9 (anything else counts as text).
uint8_t ValueKindOf(const dbase::FieldDef& field);

// The field value of one record as a condition sees it.
struct FieldValue {
  QString text;                // text kind
  double number = 0;           // numeric kind
  std::optional<QDate> date;   // date kind; empty field: none
};

// Whether one set condition holds for a value (unset conditions hold).
bool Holds(const TFilter& f, const FieldValue& x, const ValueReader& reader);

// The process-wide switch: while off, evaluating a record changes nothing.
void SetEvaluation(bool on);
bool EvaluationOn();

class TFilterList {
 public:
  int Count() const { return int(items_.size()); }
  TFilter& At(int i) { return items_[size_t(i)]; }
  const TFilter& At(int i) const { return items_[size_t(i)]; }
  bool AnySet() const;

  void AddCondition(int fieldPos);
  void SetCondition(int index, const QString& value1, const QString& value2, int kind, int op);
  void DeleteCondition(int index);
  void Clear() { items_.clear(); }
  int IndexOfField(int fieldPos) const;

  // The file image and its reading; a damaged image clears the list.
  QByteArray Bytes() const;
  bool ReadBytes(const QByteArray& data);
  bool ReadFrom(StreamReader& reader);
  bool LoadFromFile(const QString& path);
  bool SaveToFile(const QString& path) const;
  void LoadUserFilter();
  bool SaveUserFilter() const;  // shows the error itself

  // The reader of the current locale and FilterDateFormat.
  ValueReader Reader() const;
  // Makes EvaluateBeforePost the table's before-post notification.
  void BindTable(dbase::Table* table);
  dbase::Table* Table() const { return table_; }
  // Whether a record of `table` passes; every condition in list order.
  bool Passes(const dbase::Table& table, const ValueReader& reader) const;
  // Sets the mark of the table's current record (in edit or insert state).
  void EvaluateRecord(dbase::Table& table);
  void EvaluateBeforePost(dbase::Table& table);
  // One pass over every record of the bound table in physical order. False
  // when nothing was applied (no conditions or no table). Records another
  // user holds keep their marks and are counted in `kept`.
  bool Apply(int* kept = nullptr);

 private:
  std::vector<TFilter> items_;
  dbase::Table* table_ = nullptr;
};

TFilterList& Filters();

// Reads the values of a condition (upper case, numbers, dates).
void ReadValues(TFilter& f, const ValueReader& reader);

// The condition list on the record store's hooks and the filter templates'
// content handlers.
void InstallFilterHooks();

}  // namespace quillary::selection
