/*
 * Checks a designer's page against its margins, turns a report definition into job settings in
 * inches, and hands them to one process-wide job function. CheckPage gives the verdict, and
 * PassPageChecks adds the warning. StartReportJob and StartReportPdf both run the checks first.
 * They then read the installed job and return false when SetReportJob has not filled it. The PDF
 * path also asks for a file name before the job is called, so a cancelled dialog starts nothing.
 */
#include "printing/report_job.h"

#include "printing/report_units.h"
#include "shell/messages.h"
#include "shell/text_helpers.h"

namespace quillary::printing {

PageCheck CheckPage(const PageValues& page) {
  // Landscape turns the page: its height runs across.
  const QString& across = page.landscape ? page.height : page.width;
  const QString& down = page.landscape ? page.width : page.height;
  // The limit is one unit of the page's own units. Example: width 8.5 with margins 4 and 3.6
  // leaves 0.9, so the result is WidthTooSmall. Width is tested before height, so only the first
  // failure is reported.
  if (ParseLooseNumber(across) - ParseLooseNumber(page.left) - ParseLooseNumber(page.right) < 1.0)
    return PageCheck::WidthTooSmall;
  if (ParseLooseNumber(down) - ParseLooseNumber(page.top) - ParseLooseNumber(page.bottom) < 1.0)
    return PageCheck::HeightTooSmall;
  return PageCheck::Ok;
}

bool PassPageChecks(const PageValues& page) {
  switch (CheckPage(page)) {
    case PageCheck::WidthTooSmall: Msg().Warning(text::kWidthTooSmall); return false;
    case PageCheck::HeightTooSmall: Msg().Warning(text::kHeightTooSmall); return false;
    case PageCheck::Ok: return true;
  }
  // Reached only for a value outside the three enum members; it counts as a failed check.
  return false;
}

ReportJobSettings MakeJobSettings(const TReportRec& rec, bool preview, bool oneRecord, int64_t recordPosition) {
  ReportJobSettings s;
  // Units 1 means the definition's lengths are centimetres, so dividing by kCmPerInch turns 2.54
  // into 1 inch. Any other units value is taken as inches already.
  const double toInches = rec.Units == 1 ? 1 / kCmPerInch : 1.0;
  auto inches = [toInches](const QString& t) { return ParseLooseNumber(t) * toInches; };
  s.preview = preview;
  s.title = rec.Title.left(31);
  s.leftMargin = inches(rec.LeftMargin);
  s.rightMargin = inches(rec.RightMargin);
  s.topMargin = inches(rec.TopMargin);
  s.bottomMargin = inches(rec.BottomMargin);
  s.pageWidth = inches(rec.PageWidth);
  s.pageHeight = inches(rec.PageHeight);
  s.paperSize = rec.PaperSize;
  s.orientation = rec.Orientation;
  s.titleOption = rec.TitleOption;
  s.pageNumbers = rec.PageNumbers;
  s.fontName = rec.FontName;
  s.fontSize = rec.FontSize;
  s.fontStyle = rec.FontStyle;
  s.fontColor = rec.FontColor;
  // For these three radio options, index 0 switches the option on and any other value switches it
  // off.
  s.printFieldNames = rec.FieldNames == 0;
  s.printGrid = rec.Grid == 0;
  s.totals = rec.Totals == 0;
  s.layout = rec.Layout;
  s.units = rec.Units;
  s.oneRecord = oneRecord;
  // Outside one-record mode the position is always -1, so a stray caller value is not passed on.
  s.recordPosition = oneRecord ? recordPosition : -1;
  s.report = rec;
  return s;
}

namespace {
// This is a function-local static, so it is created on first use and shared by every caller. It
// stays empty until SetReportJob fills it.
ReportJob& JobSlot() {
  static ReportJob job;
  return job;
}
}  // namespace

void SetReportJob(ReportJob job) { JobSlot() = std::move(job); }
const ReportJob& InstalledReportJob() { return JobSlot(); }

bool StartReportJob(const PageValues& page, const TReportRec& rec, bool preview, bool oneRecord,
                    int64_t recordPosition) {
  if (!PassPageChecks(page)) return false;
  const ReportJob& job = InstalledReportJob();
  if (!job) return false;
  job(MakeJobSettings(rec, preview, oneRecord, recordPosition));
  return true;
}

std::optional<QString> ChoosePdfFile() {
  std::optional<QString> path = Msg().ChooseSaveFile(text::kPdfCaption, {}, "PDF Files (*.pdf)");
  if (!path || path->trimmed().isEmpty()) return std::nullopt;
  // The test ignores case, so 'Report.PDF' keeps its name while 'report' becomes 'report.pdf'.
  if (!path->endsWith(".pdf", Qt::CaseInsensitive)) *path += ".pdf";
  return path;
}

bool StartReportPdf(const PageValues& page, const TReportRec& rec, bool oneRecord, int64_t recordPosition) {
  if (!PassPageChecks(page)) return false;
  const ReportJob& job = InstalledReportJob();
  if (!job) return false;
  const std::optional<QString> path = ChoosePdfFile();
  if (!path) return false;
  // PDF output is never a preview. Setting pdfPath afterwards is what marks the job as a file job.
  ReportJobSettings s = MakeJobSettings(rec, false, oneRecord, recordPosition);
  s.pdfPath = *path;
  job(s);
  return true;
}

}  // namespace quillary::printing
