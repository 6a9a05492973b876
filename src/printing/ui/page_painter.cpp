/*
 * Measures and draws report pages in a unit of 1/1200 inch. FontOf turns a point size into pixels
 * at 1200 per inch, with hinting and kerning off. QtMeasurer caches one QFontMetricsF per font
 * name, size and style, plus each character's advance, and returns running advances in inches.
 * PaintPage scales the painter so that this unit maps onto the device's dpi and then draws each
 * item. DevicePainterSink paints one page per Emit on a paged device, and PdfFile puts a
 * QPdfWriter over a QSaveFile so the target changes only on Commit.
 */
#include "printing/ui/page_painter.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPrinter>

namespace quillary::printing {

QFont FontOf(const FontSpec& spec) {
  QFont f(spec.name);
  // For example, 10 pt gives 10 * 1200 / 72 = 166.67, which rounds to 167 px. Very small sizes
  // still get 1 px.
  f.setPixelSize(std::max(1, qRound(spec.size * kFontUnitsPerInch / 72.0)));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  f.setBold(spec.Bold());
  f.setItalic(spec.Italic());
  f.setUnderline(spec.Underline());
  f.setStrikeOut(spec.StrikeOut());
  return f;
}

struct QtMeasurer::Metrics {
  explicit Metrics(const QFont& f) : fm(f) {}
  QFontMetricsF fm;
  QHash<char16_t, double> widths;
};

QtMeasurer::Metrics& QtMeasurer::For(const FontSpec& font) {
  // The key leaves out the colour, so specs that differ only in colour share one set of metrics.
  const QString key = font.name + '/' + QString::number(font.size) + '/' + QString::number(font.style);
  auto it = cache_.find(key);
  if (it == cache_.end()) it = cache_.insert(key, std::make_shared<Metrics>(FontOf(font)));
  return **it;
}

std::vector<double> QtMeasurer::Advances(const QString& text, const FontSpec& font) {
  Metrics& m = For(font);
  std::vector<double> out;
  out.reserve(size_t(text.size()));
  double x = 0;
  for (QChar c : text) {
    auto w = m.widths.find(c.unicode());
    // Each character's advance is measured on its own and added up, so out[i] is the x position
    // after character i. Leaving out pair kerning matches the kerning turned off in FontOf.
    if (w == m.widths.end()) w = m.widths.insert(c.unicode(), m.fm.horizontalAdvance(c) / kFontUnitsPerInch);
    x += *w;
    out.push_back(x);
  }
  return out;
}

// The height in font units divided by 1200 gives inches.
double QtMeasurer::LineHeight(const FontSpec& font) { return For(font).fm.height() / kFontUnitsPerInch; }

void PaintPage(QPainter& p, const Page& page, double dpi, bool screen) {
  p.save();
  // Fonts are sized in 1/1200 inch; the painter works in that unit.
  const double k = dpi / kFontUnitsPerInch;
  // At 96 dpi k is 0.08; on the PDF writer at 1200 dpi k is 1.
  p.scale(k, k);
  auto u = [](double inches) { return inches * kFontUnitsPerInch; };
  QFont current;
  bool haveFont = false;
  FontSpec currentSpec;
  for (const PageItem& it : page.items) {
    if (it.screenOnly && !screen) continue;
    const QRectF r(QPointF(u(it.rect.x1), u(it.rect.y1)), QPointF(u(it.rect.x2), u(it.rect.y2)));
    switch (it.kind) {
      case ItemKind::Text: {
        // The QFont is rebuilt only when the item's spec differs from the last one drawn.
        if (!haveFont || !(currentSpec == it.font)) {
          currentSpec = it.font;
          current = FontOf(it.font);
          p.setFont(current);
          haveFont = true;
        }
        const uint32_t c = it.font.color;
        // The stored colour is 0x00BBGGRR, so the low byte is red and the third byte is blue.
        p.setPen(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        // drawText places the baseline, so adding the ascent puts the top of the text at the top
        // of the rect.
        p.drawText(QPointF(r.left(), r.top() + QFontMetricsF(current).ascent()), it.text);
        break;
      }
      case ItemKind::Line:
        // Pen widths are in points, so 1 pt becomes 1200 / 72 = 16.67 units.
        p.setPen(QPen(Qt::black, it.penWidth * kFontUnitsPerInch / 72.0));
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
      case ItemKind::Box:
        // A shade of 0 draws no fill. Any other value fills a grey of that level.
        if (it.shade) p.fillRect(r.normalized(), QColor(it.shade, it.shade, it.shade));
        if (it.penWidth > 0) {
          p.setPen(QPen(Qt::black, it.penWidth * kFontUnitsPerInch / 72.0));
          p.setBrush(Qt::NoBrush);
          p.drawRect(r.normalized());
        }
        break;
      case ItemKind::Image: {
        QImage img;
        // Picture data that does not decode is skipped with no mark on the page.
        if (img.loadFromData(it.picture)) p.drawImage(r.normalized(), img);
        break;
      }
    }
  }
  p.restore();
}

QPageLayout ReportPageLayout(int paperItem, bool landscape, double width, double height) {
  QPageSize size;
  switch (paperItem) {
    case 0: size = QPageSize(QPageSize::Letter); break;
    case 1: size = QPageSize(QPageSize::Legal); break;
    case 2: size = QPageSize(QPageSize::A4); break;
    case 3: size = QPageSize(QPageSize::Comm10E); break;
    default: {
      // The layout's page is already turned; the paper is given upright.
      const double w = landscape ? height : width, h = landscape ? width : height;
      size = QPageSize(QSizeF(w, h), QPageSize::Inch, "Custom", QPageSize::ExactMatch);
    }
  }
  // Zero margins put the drawing origin at the corner of the paper.
  return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool DevicePainterSink::Begin() { return painter_.begin(&device_); }

bool DevicePainterSink::Emit(const Page& page) {
  if (!painter_.isActive()) return false;
  // A new page is started before every page except the first, and a failure there stops the job.
  if (!first_ && !device_.newPage()) return false;
  first_ = false;
  PaintPage(painter_, page, dpi_, false);
  return painter_.isActive();
}

bool DevicePainterSink::End() { return painter_.isActive() ? painter_.end() : false; }

PdfFile::PdfFile(const QString& target, const QPageLayout& layout) : target_(target), file_(target) {
  // When the file cannot be opened, open_ stays false and sink_ stays null, so Begin and Commit
  // return false and Sink must not be used.
  if (!file_.open(QIODevice::WriteOnly)) return;
  writer_ = std::make_unique<QPdfWriter>(&file_);
  writer_->setPageLayout(layout);
  // A resolution of 1200 matches the dpi given to the sink, so PaintPage scales by 1.
  writer_->setResolution(int(kFontUnitsPerInch));
  writer_->setCreator("Quillary");
  sink_ = std::make_unique<DevicePainterSink>(*writer_, kFontUnitsPerInch);
  open_ = true;
}

bool PdfFile::Begin() { return open_ && sink_->Begin(); }

bool PdfFile::Commit() {
  if (!open_) return false;
  const bool ended = sink_->End();
  // The writer is released after the painter ends and before the save file is committed.
  writer_.reset();
  return ended && file_.commit();
}

void PdfFile::Discard() {
  if (sink_) sink_->End();
  writer_.reset();
  // Cancelling the save file leaves an existing target untouched.
  file_.cancelWriting();
}

}  // namespace quillary::printing
