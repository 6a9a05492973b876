// The checks a report passes before it starts (a page wide and high enough
// for its margins), the settings a report job is handed, and the seam
// through which the designer starts one.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "printing/report_rec.h"

namespace quillary::printing {

namespace text {
inline const QString kWidthTooSmall = "Left/Right Margins too large or Page Width too small!";
inline const QString kHeightTooSmall = "Top/Bottom Margins too large or Page Heiht too small!";
inline const QString kNoPrinters = "No printers installed on your system! Cannot perform this function.";
inline const QString kEmptyNotPrinted = "Empty Record cannot be Printed.";
inline const QString kPdfCaption = "Print to PDF";
inline const QString kPrinterFailed = "The printer could not be opened or did not take the report.";
inline const QString kPdfFailed = "The file %1 could not be written.";
inline const QString kPreviewFailed = "The preview file %1 could not be written.";
}  // namespace text

// The designer's page values as number texts in its current units.
struct PageValues {
  QString left, right, top, bottom, width, height;
  bool landscape = false;
};

enum class PageCheck { Ok, WidthTooSmall, HeightTooSmall };
PageCheck CheckPage(const PageValues& page);
// The check with its warning; true when the report may start.
bool PassPageChecks(const PageValues& page);

// Everything a report job needs, lengths in inches.
struct ReportJobSettings {
  bool preview = false;
  QString pdfPath;  // not empty: the pages go into this PDF file
  QString title;  // its first 31 characters
  double leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
  double pageWidth = 0, pageHeight = 0;
  int paperSize = 0;
  int orientation = 0;
  int titleOption = 0;
  int pageNumbers = 0;
  QString fontName;
  int fontSize = 10;
  uint8_t fontStyle = 0;
  uint32_t fontColor = 0;
  bool printFieldNames = true;
  bool printGrid = true;
  bool totals = true;
  int layout = 0;
  int units = 0;
  bool oneRecord = false;
  // One-record mode: the record at this position of the list's range, or
  // the edit table's current record when -1.
  int64_t recordPosition = -1;
  TReportRec report;  // its field list drives the job
};

ReportJobSettings MakeJobSettings(const TReportRec& rec, bool preview, bool oneRecord, int64_t recordPosition);

// The report job that prints or previews; null until printing is installed.
using ReportJob = std::function<void(const ReportJobSettings&)>;
void SetReportJob(ReportJob job);
const ReportJob& InstalledReportJob();

// "&Print" and "Pre&view": the page checks, then the job with the settings
// of `rec` (the designer has written its controls into it). False when a
// check failed or no job is installed.
bool StartReportJob(const PageValues& page, const TReportRec& rec, bool preview, bool oneRecord,
                    int64_t recordPosition);
// "Print to P&DF...": the page checks, the save dialog, then the job into
// the file chosen.
bool StartReportPdf(const PageValues& page, const TReportRec& rec, bool oneRecord, int64_t recordPosition);
// The save dialog "Print to PDF"; ".pdf" is added when the name has none.
std::optional<QString> ChoosePdfFile();

}  // namespace quillary::printing
