/*
 * Paints the palette as a grid of square cells, kColumns wide, and lets the user pick one with the
 * mouse or the keyboard. Two indices are kept: selected_, the marked colour set from outside or by
 * a pick, and focused_, the keyboard cursor. The arrow keys move only focused_. A click or Space
 * goes through Pick, which moves both indices and emits ColorClicked. Both cells are drawn with
 * the same inner frame, and the focused one only while the widget has focus.
 */
#include "mainwin/ui/color_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "mainwin/color_scheme.h"

namespace quillary {

namespace {
constexpr int kMargin = 3;
constexpr int kGap = 3;
// Integer division: 16 colours over 4 columns give 4 rows.
constexpr int kRows = kPaletteColors / TColorGrid::kColumns;
}  // namespace

TColorGrid::TColorGrid(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorGrid");
  setToolTip("Click to select a Color");
  setFocusPolicy(Qt::StrongFocus);
}

void TColorGrid::SetSelected(int index) {
  // An index out of range, including -1, clears the mark. A valid index also moves the keyboard
  // cursor there, so the arrow keys start from the marked colour.
  selected_ = index >= 0 && index < kPaletteColors ? index : -1;
  if (selected_ >= 0) focused_ = selected_;
  update();
}

QRect TColorGrid::CellRect(int index) const {
  const int row = index / kColumns, col = index % kColumns;
  // Each cell takes kCell plus kGap. For example, index 6 is row 1, column 2, so its left edge is
  // 3 + 2*25 = 53 and its top is 3 + 25 = 28, in a 22-pixel square.
  return QRect(kMargin + col * (kCell + kGap), kMargin + row * (kCell + kGap), kCell, kCell);
}

QColor TColorGrid::FrameColor(int index) { return index >= 12 ? QColor(Qt::yellow) : QColor(Qt::black); }

QSize TColorGrid::sizeHint() const {
  // With 4 columns this gives 2*3 + 4*22 + 3*3 = 103 pixels wide, and the same high for 4 rows.
  return QSize(2 * kMargin + kColumns * kCell + (kColumns - 1) * kGap, 2 * kMargin + kRows * kCell + (kRows - 1) * kGap);
}

void TColorGrid::paintEvent(QPaintEvent*) {
  QPainter p(this);
  for (int i = 0; i < kPaletteColors; ++i) {
    const QRect r = CellRect(i);
    p.fillRect(r, QColor::fromRgb(PaletteColor(i)));
    // The cursor cell is framed only while the grid has focus; the selected cell is framed always.
    const bool marked = i == selected_ || (hasFocus() && i == focused_);
    if (marked) {
      // Two pixels inside the cell, so the mark never leaves the colour it marks.
      p.setPen(QPen(FrameColor(i), 2));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    } else {
      p.setPen(QColor(128, 128, 128));
      p.setBrush(Qt::NoBrush);
      // A QRect's right and bottom edges are inclusive, so shrinking by one keeps the grey
      // one-pixel outline inside the cell.
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }
}

int TColorGrid::CellAt(const QPoint& pos) const {
  for (int i = 0; i < kPaletteColors; ++i)
    if (CellRect(i).contains(pos)) return i;
  return -1;
}

void TColorGrid::Pick(int index) {
  focused_ = index;
  SetSelected(index);
  emit ColorClicked(index);
}

void TColorGrid::mousePressEvent(QMouseEvent* e) {
  // Clicks that land on the margins or the gaps give -1 and are ignored, as are all buttons but
  // the left one.
  const int i = CellAt(e->position().toPoint());
  if (e->button() == Qt::LeftButton && i >= 0) Pick(i);
}

void TColorGrid::keyPressEvent(QKeyEvent* e) {
  int next = focused_;
  switch (e->key()) {
    // At the edges the cursor stays where it is rather than wrapping: Left in column 0, Right in
    // the last column, Up in the top row and Down in the bottom row.
    case Qt::Key_Left: next = focused_ % kColumns > 0 ? focused_ - 1 : focused_; break;
    case Qt::Key_Right: next = focused_ % kColumns < kColumns - 1 ? focused_ + 1 : focused_; break;
    case Qt::Key_Up: next = focused_ >= kColumns ? focused_ - kColumns : focused_; break;
    case Qt::Key_Down: next = focused_ + kColumns < kPaletteColors ? focused_ + kColumns : focused_; break;
    // Space picks the cursor's cell and emits ColorClicked even when that cell is already
    // selected.
    case Qt::Key_Space: Pick(focused_); return;
    // Other keys go to QWidget, so Tab and Escape keep their usual handling.
    default: QWidget::keyPressEvent(e); return;
  }
  focused_ = next;
  update();
}

void TColorGrid::focusInEvent(QFocusEvent* e) {
  QWidget::focusInEvent(e);
  // Repainting shows or hides the cursor frame, which depends on hasFocus().
  update();
}

void TColorGrid::focusOutEvent(QFocusEvent* e) {
  QWidget::focusOutEvent(e);
  update();
}

}  // namespace quillary
