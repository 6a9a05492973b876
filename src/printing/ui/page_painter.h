// Report pages on real devices: the one set of font metrics every output
// is laid out with, the painter that draws a page model on a printer, a PDF
// writer or the preview, and the page sinks that send a job's pages there.
#pragma once

#include <QFont>
#include <QHash>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <memory>

#include "printing/page_file.h"
#include "printing/page_model.h"

class QPrinter;

namespace quillary::printing {

// Fonts are sized in device-independent units of 1/1200 inch without
// hinting, so the widths do not depend on the screen or the printer.
inline constexpr double kFontUnitsPerInch = 1200;
QFont FontOf(const FontSpec& spec);

class QtMeasurer : public TextMeasurer {
 public:
  std::vector<double> Advances(const QString& text, const FontSpec& font) override;
  double LineHeight(const FontSpec& font) override;

 private:
  struct Metrics;
  Metrics& For(const FontSpec& font);
  QHash<QString, std::shared_ptr<Metrics>> cache_;
};

// Draws `page` with `painter` whose device has `dpi` dots per inch, its
// origin at the page's corner. Screen-only items only when `screen`.
void PaintPage(QPainter& painter, const Page& page, double dpi, bool screen);

// The page size of a report: paper codes 1, 5, 9, 20 and 256 (custom) with
// the layout's width and height in inches (already swapped in landscape).
QPageLayout ReportPageLayout(int paperItem, bool landscape, double width, double height);

// Paints each page as the job finishes it.
class DevicePainterSink : public PageSink {
 public:
  DevicePainterSink(QPagedPaintDevice& device, double dpi) : device_(device), dpi_(dpi) {}
  // False when the device could not be opened.
  bool Begin();
  bool Emit(const Page& page) override;
  bool End();

 private:
  QPagedPaintDevice& device_;
  double dpi_;
  QPainter painter_;
  bool first_ = true;
};

// A PDF written to a new file beside the target, renamed over it only when
// complete.
class PdfFile {
 public:
  PdfFile(const QString& target, const QPageLayout& layout);
  PageSink& Sink() { return *sink_; }
  bool Begin();
  // Finishes the file and moves it into place; false when anything failed.
  bool Commit();
  void Discard();

 private:
  QString target_;
  QSaveFile file_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<DevicePainterSink> sink_;
  bool open_ = false;
};

}  // namespace quillary::printing
