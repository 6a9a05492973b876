// The records of the open database as a report sees them: every record of
// the current filter and order with the letter-tab range lifted, or the one
// record to print. The table is put back where it stood when the job ends.
#pragma once

#include <optional>
#include <string>

#include "platform/dbase/table.h"
#include "printing/report_layout.h"

namespace quillary::tables {
class TIndex;
}

namespace quillary::printing {

class TableReportSource : public ReportSource {
 public:
  // `position` >= 0: one record, at that position of the table's range;
  // -1 with `oneRecord`: the record the table stands on.
  TableReportSource(dbase::Table& table, tables::TIndex* index, bool oneRecord, int64_t position);
  ~TableReportSource() override;

  ValueKind Kind(int field) const override;
  bool HasDecimals(int field) const override;
  bool First() override;
  bool Next() override;
  QString Text(int field) override;
  double Number(int field) override;
  QDate Date(int field) override;
  PictureValue Picture(int field) override;
  void LiftLetterRange() override;

 private:
  int Pos(int field) const;

  dbase::Table& t_;
  tables::TIndex* index_;
  bool oneRecord_;
  int64_t position_;
  bool hadRange_ = false;
  std::optional<std::string> from_, to_;
  dbase::Bookmark mark_{};
  bool lifted_ = false;
};

}  // namespace quillary::printing
