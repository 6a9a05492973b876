/*
 * A dialog that shows one page at a time of a page file read through reader_, which is opened in
 * the constructor and closed in the destructor. The page and zoom are kept in page_ and zoom_.
 * Every change clamps them and goes through ShowState, which reads the page again, resizes the
 * PageView and refreshes both edits and the label. Print and PDF replay every page of the file,
 * through a DevicePainterSink or a PdfFile, with a layout built from the first page's size and the
 * paper item and orientation given at construction. keyPressEvent turns keys into scrolling of the
 * scroll area.
 */
#include "printing/ui/preview_form.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "printing/report_job.h"
#include "printing/ui/page_painter.h"
#include "printing/ui/printer_choice.h"
#include "shell/messages.h"

namespace quillary::printing {

// One page at the preview's zoom, with a 5 % margin around it in which the
// rulers run along the top and the left edge.
class PageView : public QWidget {
 public:
  PageView(bool centimetres, QWidget* parent) : QWidget(parent), cm_(centimetres) {
    setObjectName("PageView");
  }
  void SetPage(std::optional<Page> page, double pixelsPerInch) {
    page_ = std::move(page);
    ppi_ = pixelsPerInch;
    const QSizeF in = page_ ? QSizeF(page_->width, page_->height) : QSizeF(8.5, 11);
    // The widget is 10 % larger than the paper, with 5 % on each side. For example, 8.5 x 11 at 96
    // ppi becomes 898 x 1162. Without a page it is letter-sized and plain grey.
    const QSize px(int(std::ceil(in.width() * ppi_ * 1.1)), int(std::ceil(in.height() * ppi_ * 1.1)));
    setFixedSize(px);
    update();
  }
  // The horizontal margin comes from the width and the vertical one from the height.
  double Margin(double inches) const { return inches * ppi_ * 0.05; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!page_) return;
    const double mx = Margin(page_->width), my = Margin(page_->height);
    const QRectF paper(mx, my, page_->width * ppi_, page_->height * ppi_);
    p.fillRect(paper, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.save();
    p.translate(mx, my);
    // After the move to the paper's corner, screen-only items are drawn too.
    PaintPage(p, *page_, ppi_, true);
    p.restore();
    // Rulers: whole units long, halves short.
    p.setPen(Qt::white);
    // Ticks are half a unit apart. In centimetres a unit is ppi / 2.54.
    const double unit = cm_ ? ppi_ / 2.54 : ppi_;
    // For example, an 8.5-inch page gives int(17) + 1 = 18 half-steps, with labels 1 to 9 at the
    // long ticks.
    const int steps = int((cm_ ? page_->width * 2.54 : page_->width) * 2) + 1;
    for (int i = 0; i <= steps; ++i) {
      const double x = mx + i * unit / 2;
      p.drawLine(QPointF(x, my - (i % 2 ? 3 : 8)), QPointF(x, my - 1));
      if (i % 2 == 0 && i > 0) p.drawText(QPointF(x + 2, my - 4), QString::number(i / 2));
    }
    const int vsteps = int((cm_ ? page_->height * 2.54 : page_->height) * 2) + 1;
    for (int i = 0; i <= vsteps; ++i) {
      const double y = my + i * unit / 2;
      p.drawLine(QPointF(mx - (i % 2 ? 3 : 8), y), QPointF(mx - 1, y));
    }
  }

 private:
  bool cm_;
  std::optional<Page> page_;
  double ppi_ = 96;
};

namespace {
QPushButton* ToolButton(const QString& text, QWidget* parent, QLayout* layout) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(text);
  // No auto-default and no focus, so Enter is not taken by a button and keys reach the form for
  // scrolling.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(b);
  return b;
}
}  // namespace

TRptPreviewForm::TRptPreviewForm(const QString& path, bool centimetres, int paperItem, bool landscape,
                                 QWidget* parent)
    : QDialog(parent), paperItem_(paperItem), landscape_(landscape) {
  setWindowTitle("Report Preview");
  setObjectName("TRptPreviewForm");
  reader_.Open(path);
  auto* outer = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  outer->addLayout(bar);
  connect(ToolButton("Zoom In", this, bar), &QPushButton::clicked, this, &TRptPreviewForm::ZoomInClick);
  connect(ToolButton("Zoom Out", this, bar), &QPushButton::clicked, this, &TRptPreviewForm::ZoomOutClick);
  zoomEd_ = new QLineEdit(this);
  zoomEd_->setObjectName("Zoom %");
  zoomEd_->setToolTip("Zoom %");
  zoomEd_->setMaximumWidth(50);
  bar->addWidget(zoomEd_);
  connect(ToolButton("Prev Page", this, bar), &QPushButton::clicked, this, &TRptPreviewForm::PrevPageClick);
  connect(ToolButton("Next Page", this, bar), &QPushButton::clicked, this, &TRptPreviewForm::NextPageClick);
  pageEd_ = new QLineEdit(this);
  pageEd_->setObjectName("Page #");
  pageEd_->setToolTip("Page #");
  pageEd_->setMaximumWidth(50);
  bar->addWidget(pageEd_);
  connect(ToolButton("Zoom Page Width", this, bar), &QPushButton::clicked, this,
          &TRptPreviewForm::ZoomPageWidthClick);
  connect(ToolButton("Zoom Whole Page", this, bar), &QPushButton::clicked, this,
          &TRptPreviewForm::ZoomWholePageClick);
  connect(ToolButton("Print", this, bar), &QPushButton::clicked, this, &TRptPreviewForm::PrintClick);
  connect(ToolButton("PDF", this, bar), &QPushButton::clicked, this, &TRptPreviewForm::PdfClick);
  connect(ToolButton("Done", this, bar), &QPushButton::clicked, this, &QDialog::accept);
  pageLbl_ = new QLabel(this);
  pageLbl_->setObjectName("PageLbl");
  bar->addWidget(pageLbl_);
  bar->addStretch();
  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new PageView(centimetres, scroll_);
  scroll_->setWidget(view_);
  scroll_->setFocusPolicy(Qt::NoFocus);
  outer->addWidget(scroll_, 1);
  // Enter or leaving the edit applies it; editingFinished is both.
  connect(zoomEd_, &QLineEdit::editingFinished, this, &TRptPreviewForm::ZoomEdDone);
  connect(pageEd_, &QLineEdit::editingFinished, this, &TRptPreviewForm::PageEdDone);
  resize(900, 700);
  // This runs after all the widgets exist, because ShowState uses them.
  SetPage(1);
}

TRptPreviewForm::~TRptPreviewForm() { reader_.Close(); }

QWidget* TRptPreviewForm::View() const { return view_; }

void TRptPreviewForm::ShowState() {
  // When the logical dpi is not positive, 96 is used.
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  // The pixels per inch are dpi * zoom / 100, and the reader counts pages from zero.
  view_->SetPage(reader_.ReadPage(page_ - 1), dpi * zoom_ / 100.0);
  pageEd_->setText(QString::number(page_));
  zoomEd_->setText(QString::number(zoom_));
  pageLbl_->setText(QString("Page %1 of %2").arg(page_).arg(PageCount()));
}

void TRptPreviewForm::SetPage(int page) {
  // The page is kept within 1..PageCount and is never below 1. An empty file shows page 1, which
  // reads as none and leaves the view blank.
  page_ = std::clamp(page, 1, std::max(1, PageCount()));
  ShowState();
}

void TRptPreviewForm::SetZoom(int percent) {
  zoom_ = std::clamp(percent, 10, 500);
  ShowState();
}

void TRptPreviewForm::ZoomEdDone() {
  bool ok = false;
  const int v = zoomEd_->text().trimmed().toInt(&ok);
  // Text that is not a number, or equals the current value, is just put back as the current value.
  if (ok && v != zoom_) SetZoom(v);
  else zoomEd_->setText(QString::number(zoom_));
}

void TRptPreviewForm::PageEdDone() {
  bool ok = false;
  const int v = pageEd_->text().trimmed().toInt(&ok);
  if (ok && v != page_) SetPage(v);
  else pageEd_->setText(QString::number(page_));
}

void TRptPreviewForm::ZoomPageWidthClick() {
  const std::optional<Page> p = reader_.ReadPage(page_ - 1);
  if (!p) return;
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  const double w = scroll_->viewport()->width() - 4;
  // The factor 1.1 allows for PageView's margins. For example, a 904-pixel viewport (900 usable)
  // and an 8.5-inch page at 96 dpi give 900 / 897.6 = 1.003, so the zoom is 100 %.
  SetZoom(int(w / (p->width * 1.1 * dpi) * 100));
}

void TRptPreviewForm::ZoomWholePageClick() {
  const std::optional<Page> p = reader_.ReadPage(page_ - 1);
  if (!p) return;
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  const double w = scroll_->viewport()->width() - 4, h = scroll_->viewport()->height() - 4;
  // The smaller of the width fit and the height fit is used, so the whole page shows.
  SetZoom(int(std::min(w / (p->width * 1.1 * dpi), h / (p->height * 1.1 * dpi)) * 100));
}

bool TRptPreviewForm::Replay(QPagedPaintDevice& device, double dpi) {
  DevicePainterSink sink(device, dpi);
  if (!sink.Begin()) return false;
  for (int i = 0; i < PageCount(); ++i) {
    const std::optional<Page> p = reader_.ReadPage(i);
    // On a missing page or a failed Emit the sink is still ended before returning false.
    if (!p || !sink.Emit(*p)) {
      sink.End();
      return false;
    }
  }
  return sink.End();
}

void TRptPreviewForm::PrintClick() {
  if (InstalledPrinters().isEmpty()) {
    Msg().Warning(text::kNoPrinters);
    return;
  }
  const std::optional<Page> first = reader_.ReadPage(0);
  if (!first) return;
  QPrinter& printer = RunPrinter();
  // Full-page mode puts the painter's origin at the paper corner, which matches the zero margins
  // of ReportPageLayout.
  printer.setFullPage(true);
  printer.setPageLayout(ReportPageLayout(paperItem_, landscape_, first->width, first->height));
  // Pages are painted at the printer's own resolution.
  if (!Replay(printer, printer.resolution())) Msg().Error(text::kPrinterFailed);
}

void TRptPreviewForm::PdfClick() {
  const std::optional<QString> path = ChoosePdfFile();
  if (!path) return;
  const std::optional<Page> first = reader_.ReadPage(0);
  if (!first) return;
  PdfFile pdf(*path, ReportPageLayout(paperItem_, landscape_, first->width, first->height));
  bool ok = pdf.Begin();
  // The loop stops at the first page that cannot be read or emitted.
  for (int i = 0; ok && i < PageCount(); ++i) {
    const std::optional<Page> p = reader_.ReadPage(i);
    ok = p && pdf.Sink().Emit(*p);
  }
  if (ok && pdf.Commit()) return;
  // Any failure cancels the file, so an existing target stays as it was.
  pdf.Discard();
  Msg().Error(text::kPdfFailed.arg(*path));
}

void TRptPreviewForm::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
  QScrollBar* v = scroll_->verticalScrollBar();
  QScrollBar* h = scroll_->horizontalScrollBar();
  // Ctrl alone is treated the same as no modifier for the vertical keys.
  const bool plain = mods == Qt::NoModifier || mods == Qt::ControlModifier;
  if (plain) {
    switch (e->key()) {
      case Qt::Key_PageUp: v->setValue(v->value() - scroll_->viewport()->height()); return;
      case Qt::Key_PageDown: v->setValue(v->value() + scroll_->viewport()->height()); return;
      case Qt::Key_Home: v->setValue(v->minimum()); return;
      case Qt::Key_End: v->setValue(v->maximum()); return;
      case Qt::Key_Up: v->setValue(v->value() - v->singleStep()); return;
      case Qt::Key_Down: v->setValue(v->value() + v->singleStep()); return;
      default: break;
    }
  }
  if (mods == Qt::ControlModifier && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
    // Ctrl+Left or Ctrl+Right scrolls by one step. With Shift as well, it scrolls by the
    // viewport's width.
    h->setValue(h->value() + (e->key() == Qt::Key_Left ? -1 : 1) * h->singleStep());
    return;
  }
  if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right)) {
    h->setValue(h->value() + (e->key() == Qt::Key_Left ? -1 : 1) * scroll_->viewport()->width());
    return;
  }
  // Enter in an edit applies it and must not close the window.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(e);
}

}  // namespace quillary::printing
