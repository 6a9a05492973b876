/*
 * Keeps the designer's ordered list of included fields as lines: a head entry that carries a
 * width, followed by zero or more in-line entries with width 0 that print on the head's line.
 * FromReport and ToReport copy the list from and to a report record, and ClassOf and Wide decide
 * which fields may share a line. The edit methods use LineHead and LineEnd to act on whole lines.
 * Each edit returns the index to select next, which the caller passes back in as `selected`.
 */
#include "printing/included_fields.h"

#include <algorithm>

#include "printing/report_rec.h"

namespace quillary::printing {

// In-line entries take width 0 whatever the record holds, because only heads carry a width.
void IncludedFields::FromReport(const TReportRec& rec) {
  entries_.clear();
  for (int i = 0; i < rec.EntryCount(); ++i) {
    const bool inLine = rec.EntryInLine(i);
    entries_.push_back({rec.EntryField(i), inLine ? 0 : rec.EntryWidth(i), inLine});
  }
}

// An in-line entry is written as its field plus kInLineOffset with width 0; the record keeps no
// separate flag.
void IncludedFields::ToReport(TReportRec& rec) const {
  rec.ClearEntries();
  for (const IncludedEntry& e : entries_)
    rec.AddEntry(e.field + (e.inLine ? kInLineOffset : 0), e.inLine ? 0 : e.width);
}

FieldClass IncludedFields::ClassOf(int field) const {
  // Fields outside the class list, as when no database is open, count as Other and so are never
  // wide.
  return field >= 0 && field < int(classes_.size()) ? classes_[size_t(field)] : FieldClass::Other;
}

bool IncludedFields::Wide(int field) const {
  const FieldClass c = ClassOf(field);
  return c == FieldClass::Memo || c == FieldClass::Picture;
}

void IncludedFields::SetWidth(int i, int width) {
  if (i >= 0 && i < Count() && !entries_[size_t(i)].inLine) entries_[size_t(i)].width = CapWidth(width);
}

// Walks back over in-line entries; index 0 is returned as it is.
int IncludedFields::LineHead(int i) const {
  while (i > 0 && entries_[size_t(i)].inLine) --i;
  return i;
}

int IncludedFields::LineEnd(int head) const {
  int e = head + 1;
  while (e < Count() && entries_[size_t(e)].inLine) ++e;
  return e;
}

int IncludedFields::Include(int selected, int field, int units) {
  // A new field starts a new line after the selected one.
  int at = Count();
  // LineEnd skips the in-line entries after `selected`, so the new head never splits a line.
  if (selected >= 0 && selected < Count()) at = LineEnd(selected);
  entries_.insert(entries_.begin() + at, {field, DefaultWidth(ClassOf(field), units), false});
  return at;
}

bool IncludedFields::CanIncludeInLine(int selected, int field) const {
  if (selected < 0 || selected >= Count() || Wide(field)) return false;
  const IncludedEntry& s = entries_[size_t(selected)];
  // A new entry may follow an in-line entry, or a head that is neither memo nor picture.
  return s.inLine || !Wide(s.field);
}

int IncludedFields::IncludeInLine(int selected, int field) {
  if (!CanIncludeInLine(selected, field)) return selected;
  entries_.insert(entries_.begin() + selected + 1, {field, 0, true});
  return selected + 1;
}

int IncludedFields::IncludeAll(int units) {
  entries_.clear();
  for (int f = 0; f < int(classes_.size()); ++f) entries_.push_back({f, DefaultWidth(classes_[size_t(f)], units), false});
  return entries_.empty() ? -1 : 0;
}

int IncludedFields::Exclude(int selected) {
  if (selected < 0 || selected >= Count()) return selected;
  // A head is removed together with its in-line entries; an in-line entry is removed alone.
  // Removing the last entry returns -1.
  const int end = entries_[size_t(selected)].inLine ? selected + 1 : LineEnd(selected);
  entries_.erase(entries_.begin() + selected, entries_.begin() + end);
  return std::min(selected, Count() - 1);
}

int IncludedFields::MoveUp(int selected) {
  if (selected <= 0 || selected >= Count()) return selected;
  if (entries_[size_t(selected)].inLine) {
    // An in-line entry only swaps with another in-line entry, so it never passes its head.
    if (!entries_[size_t(selected - 1)].inLine) return selected;
    std::swap(entries_[size_t(selected)], entries_[size_t(selected - 1)]);
    return selected - 1;
  }
  // Rotating [previous, selected, end) puts the selected line before the whole line above it: A a1
  // B b1 with selected 2 becomes B b1 A a1 and returns 0.
  const int previous = LineHead(selected - 1);
  const int end = LineEnd(selected);
  std::rotate(entries_.begin() + previous, entries_.begin() + selected, entries_.begin() + end);
  return previous;
}

int IncludedFields::MoveDown(int selected) {
  if (selected < 0 || selected >= Count()) return selected;
  if (entries_[size_t(selected)].inLine) {
    if (selected + 1 >= Count() || !entries_[size_t(selected + 1)].inLine) return selected;
    std::swap(entries_[size_t(selected)], entries_[size_t(selected + 1)]);
    return selected + 1;
  }
  const int end = LineEnd(selected);
  if (end >= Count()) return selected;
  const int nextEnd = LineEnd(end);
  std::rotate(entries_.begin() + selected, entries_.begin() + end, entries_.begin() + nextEnd);
  // The selected line lands after the next line: A a1 B b1 b2 with selected 0 becomes B b1 b2 A a1
  // and returns 0 + 3 = 3.
  return selected + (nextEnd - end);
}

void IncludedFields::ConvertUnits(bool toCentimetres) {
  for (IncludedEntry& e : entries_)
    if (!e.inLine) e.width = ConvertWidth(e.width, toCentimetres);
}

}  // namespace quillary::printing
