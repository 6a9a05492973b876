// The designer's list of included fields: lines made of a head and its
// in-line entries, with the include, exclude and move rules that keep every
// in-line entry behind a head.
#pragma once

#include <vector>

#include "printing/report_units.h"

namespace quillary::printing {

class TReportRec;

struct IncludedEntry {
  int field = 0;   // 0..16
  int width = 0;   // hundredths of the unit; 0 for in-line entries
  bool inLine = false;
  bool operator==(const IncludedEntry&) const = default;
};

class IncludedFields {
 public:
  // `classes`: the kind of each user field, in field order.
  explicit IncludedFields(std::vector<FieldClass> classes = {}) : classes_(std::move(classes)) {}

  void FromReport(const TReportRec& rec);
  void ToReport(TReportRec& rec) const;

  int Count() const { return int(entries_.size()); }
  const IncludedEntry& At(int i) const { return entries_.at(size_t(i)); }
  const std::vector<IncludedEntry>& Entries() const { return entries_; }
  FieldClass ClassOf(int field) const;
  // The user fields the open database has (0 when none is open).
  int FieldCount() const { return int(classes_.size()); }
  void SetWidth(int i, int width);

  // Each returns the index of the entry to select (-1: none).
  int Include(int selected, int field, int units);
  bool CanIncludeInLine(int selected, int field) const;
  int IncludeInLine(int selected, int field);
  int IncludeAll(int units);
  int Exclude(int selected);
  void Clear() { entries_.clear(); }
  int MoveUp(int selected);
  int MoveDown(int selected);
  // Widths of the heads into the other unit.
  void ConvertUnits(bool toCentimetres);

 private:
  int LineHead(int i) const;
  int LineEnd(int head) const;  // one past the head's last in-line entry
  bool Wide(int field) const;   // memo or picture: a line of its own

  std::vector<FieldClass> classes_;
  std::vector<IncludedEntry> entries_;
};

}  // namespace quillary::printing
