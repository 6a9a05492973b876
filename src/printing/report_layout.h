// A report job's layouts: the page header and footer, Fields In Rows and
// Fields In Columns over the records of a source, with value texts, running
// totals and one-record mode, drawn through the report engine.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QStringList>
#include <vector>

#include "printing/report_engine.h"
#include "printing/report_job.h"

namespace quillary::printing {

enum class ValueKind { Text, Memo, Picture, Date, Numeric };

struct PictureValue {
  QByteArray bytes;  // encoded picture file
  int width = 0, height = 0;  // pixels; 0: empty picture
};

// The records a report prints, standing on one record at a time. Reading a
// value may throw; the job prints an empty text for it.
class ReportSource {
 public:
  virtual ~ReportSource() = default;
  virtual ValueKind Kind(int field) const = 0;  // user field 0..16
  virtual bool HasDecimals(int /*field*/) const { return false; }
  // Stands on the first record; false when there is none.
  virtual bool First() = 0;
  // Steps on; false past the last record.
  virtual bool Next() = 0;
  virtual QString Text(int field) = 0;
  virtual double Number(int field) = 0;
  virtual QDate Date(int field) = 0;
  virtual PictureValue Picture(int field) = 0;
  // Every record of the selection, not only the shown letter's; put back
  // after the last page.
  virtual void LiftLetterRange() {}
  virtual void RestoreLetterRange() {}
};

struct ReportText {
  static inline const QString kStatusFormat = "Printing Page %p\r%0\r%1";
  static inline const QString kPrintingPage = "Printing Report Page";
  static inline const QString kTotals = "Totals:";
};

class ReportLayout {
 public:
  // `labels`: the names of the 17 user fields. `today` goes into the page
  // numbers line.
  ReportLayout(const ReportJobSettings& settings, ReportSource& source, const QStringList& labels,
               TextMeasurer& measurer, QDate today);

  ReportEngine& Engine() { return engine_; }
  // Runs the job into `sink`; `pageDone` sees the status after each page.
  // False when aborted or a page could not be written.
  bool Run(PageSink& sink, std::function<void(const QString&)> pageDone = {});
  // The field list the job printed (fit to the page in the columns layout).
  int EntryCount() const { return int(entries_.size()); }

  // The numeric value format: locale separators, 2 decimals or none.
  static QString FormatNumber(double value, bool decimals);

 private:
  struct Entry {
    int field = 0;
    bool inLine = false;
    double width = 0;  // inches
    int cell = 0;
    qsizetype memoPos = 0;
    long double total = 0;
    ValueKind kind = ValueKind::Text;
  };

  void BeforeFirstPage();
  void Header(int page);
  void Footer(int page);
  void RestoreBodyFont();
  QString ValueText(const Entry& e);
  double NumberOf(const Entry& e);
  bool IsHead(int i) const { return !entries_[size_t(i)].inLine; }
  QString LineText(int head);  // the head's value and its in-line entries'

  bool RowsPage(int page);
  bool RowEntry(int i, bool pageEmpty);
  void RowLabel(const QString& name);

  void PrepareColumns();
  bool ColumnsPage(int page);
  void HeadingRow();
  void DataTabs();
  void TotalsRow();
  double CellsEnd() const;
  double PictureHeight(const PictureValue& p, double width) const;

  ReportJobSettings s_;
  ReportSource& source_;
  QStringList labels_;
  QDate today_;
  ReportEngine engine_;
  FontSpec body_;
  std::vector<Entry> entries_;
  std::vector<int> heads_;  // entry index of each cell
  bool exhausted_ = false;
  bool totals_ = false;
  bool totalsPhase_ = false;
  size_t nextTotal_ = 0;
  int resume_ = 0;
  double labelWidth_ = 0;
  bool hasPicture_ = false, hasMemo_ = false;
  bool memoPending_ = false;
};

}  // namespace quillary::printing
