// The grid of the 16 palette colours from which the colour dialog and the
// options dialog's colours page pick an element's colour: a click or Space
// picks the cell, the arrows move between cells.
#pragma once

#include <QWidget>

namespace quillary {

class TColorGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kColumns = 4;
  static constexpr int kCell = 22;

  explicit TColorGrid(QWidget* parent = nullptr);

  // The marked palette index (-1: none); no signal.
  int Selected() const { return selected_; }
  void SetSelected(int index);
  int FocusedCell() const { return focused_; }
  // Where palette colour `index` is drawn.
  QRect CellRect(int index) const;
  // The frame colour of a marked cell: black on the light colours 0-11,
  // yellow on the dark ones 12-15.
  static QColor FrameColor(int index);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  // The user picked a colour (click or Space).
  void ColorClicked(int index);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  int CellAt(const QPoint& p) const;
  void Pick(int index);

  int selected_ = -1;
  int focused_ = 0;
};

}  // namespace quillary
