/*
 * Runs one report job. RunReport copies the settings, swaps width and height for landscape and
 * hands a job lambda to a TReportForm. The lambda lays the pages out from the ReportSource into
 * the preview file, a PDF or the printer, posting each page's status and aborting the layout
 * engine once the form is cancelled. After the window closes, a completed preview opens in the
 * preview window, and the preview file is removed either way. InstallReportRunner registers the
 * designer's job over the hub's open database.
 */
#include "printing/ui/report_runner.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

#include "mainwin/hub.h"
#include "printing/ui/dialog_parts.h"
#include "printing/ui/page_painter.h"
#include "printing/ui/preview_form.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/table_source.h"
#include "shell/clock.h"
#include "shell/event_pump.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "tables/database.h"

namespace quillary::printing {

namespace {

RunnerHooks& Hooks() {
  static RunnerHooks hooks;
  return hooks;
}

// Another running copy has its own directory, so neither ever reads or
// removes the other's file.
QTemporaryDir& RunDir() {
  // QTemporaryDir fills the Xs with unique characters; the directory is created on the first call
  // and removed with its contents when the static is destroyed.
  static QTemporaryDir dir(QDir::tempPath() + "/quillary-XXXXXX");
  return dir;
}

}  // namespace

void SetRunnerHooks(RunnerHooks hooks) { Hooks() = std::move(hooks); }

QString PreviewFilePath() { return RunDir().filePath("temp$$$.rpt"); }

JobEnd RunReport(const ReportJobSettings& settings, ReportSource& source, const QStringList& labels,
                 QWidget* parent) {
  ReportJobSettings s = settings;
  const bool landscape = s.orientation == 1;
  // The designer's width and height are the upright paper; the layout and
  // the device take the page as it is printed.
  if (landscape) std::swap(s.pageWidth, s.pageHeight);
  // Preview is tested first, so a preview with a PDF path still goes to the preview file; only a
  // job that is neither goes to the printer.
  const bool toPrinter = !s.preview && s.pdfPath.isEmpty();
  const QString previewPath = PreviewFilePath();

  auto job = [&](TReportForm& form) -> JobEnd {
    if (toPrinter && InstalledPrinters().isEmpty()) {
      Msg().Warning(text::kNoPrinters);
      return JobEnd::Refused;
    }
    QtMeasurer measurer;
    ReportLayout layout(s, source, labels, measurer, Today());
    // Called after each page: pumping events lets a Cancel click arrive before Canceled is asked.
    auto pageDone = [&](const QString& status) {
      form.SetStatus(status);
      PumpEvents();
      if (form.Canceled()) layout.Engine().Abort();
    };
    const QPageLayout page = ReportPageLayout(s.paperSize, landscape, s.pageWidth, s.pageHeight);
    if (s.preview) {
      PageFileWriter writer(previewPath);
      const bool opened = writer.IsOpen();
      const bool ok = opened && layout.Run(writer, pageDone);
      const bool written = writer.Finish();
      // A plain cancel, with the file opened and no write failed, shows no message; a failed open,
      // a failed write, or a failed finish after a good run does.
      if (!opened || layout.Engine().WriteFailed() || (ok && !written))
        Msg().Error(text::kPreviewFailed.arg(QDir::toNativeSeparators(previewPath)));
      return ok && written ? JobEnd::Completed : JobEnd::Canceled;
    }
    if (!s.pdfPath.isEmpty()) {
      PdfFile pdf(s.pdfPath, page);
      if (!pdf.Begin()) {
        pdf.Discard();
        Msg().Error(text::kPdfFailed.arg(QDir::toNativeSeparators(s.pdfPath)));
        return JobEnd::Canceled;
      }
      if (layout.Run(pdf.Sink(), pageDone) && pdf.Commit()) return JobEnd::Completed;
      // A user abort without a write failure ends silently; a run that failed on its own, or a
      // failed Commit after a good run, reports the error.
      const bool failed = !layout.Engine().Aborted() || layout.Engine().WriteFailed();
      pdf.Discard();
      if (failed) Msg().Error(text::kPdfFailed.arg(QDir::toNativeSeparators(s.pdfPath)));
      return JobEnd::Canceled;
    }
    QPrinter& printer = RunPrinter();
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setFullPage(true);
    printer.setPageLayout(page);
    printer.setDocName(s.title.isEmpty() ? QString("Report") : s.title);
    DevicePainterSink sink(printer, printer.resolution());
    if (!sink.Begin()) {
      Msg().Error(text::kPrinterFailed);
      return JobEnd::Canceled;
    }
    const bool ok = layout.Run(sink, pageDone);
    // End is called even after a cancelled run, before the outcome is judged.
    const bool ended = sink.End();
    if (layout.Engine().WriteFailed() || (ok && !ended)) {
      Msg().Error(text::kPrinterFailed);
      return JobEnd::Canceled;
    }
    return ok ? JobEnd::Completed : JobEnd::Canceled;
  };

  TReportForm form(job, parent);
  if (Hooks().statusShown) QTimer::singleShot(0, &form, [&form] { Hooks().statusShown(form); });
  RunModal(form);
  // A window closed before the job ran counts as cancelled.
  const JobEnd end = form.Ran() ? form.Result() : JobEnd::Canceled;
  if (s.preview && end == JobEnd::Completed) {
    TRptPreviewForm preview(previewPath, s.units == 1, s.paperSize, landscape, parent);
    if (Hooks().previewShown) QTimer::singleShot(0, &preview, [&preview] { Hooks().previewShown(preview); });
    RunModal(preview);
  }
  // Removed after every job, whether a preview was shown or not.
  QFile::remove(previewPath);
  return end;
}

void InstallReportRunner(Hub& hub, QWidget* window) {
  SetReportJob([&hub, window](const ReportJobSettings& s) {
    if (!hub.DatabaseOpened()) return;
    hub.Guarded([&] {
      // Only one-record mode with no position uses the edit table's current record, and it gets no
      // index, so LiftLetterRange leaves that table's range alone.
      const bool current = s.oneRecord && s.recordPosition < 0;
      dbase::Table& table = current ? hub.EditTable() : hub.Database().Data;
      TableReportSource source(table, current ? nullptr : &hub.Database().Index, s.oneRecord, s.recordPosition);
      RunReport(s, source, Opt().LabelList, window);
    });
  });
}

}  // namespace quillary::printing
