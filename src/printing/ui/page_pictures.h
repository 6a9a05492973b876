// The small pictures of the designer's page tab, drawn here: a page upright
// or turned, and the shape of the chosen paper.
#pragma once

#include <QWidget>

namespace quillary::printing {

class TPagePicture : public QWidget {
  Q_OBJECT
 public:
  enum class Kind { Orientation, Paper };
  TPagePicture(Kind kind, const QString& name, QWidget* parent);
  // Orientation: 0 portrait, 1 landscape. Paper: an item of SizeRG.
  void SetItem(int item);
  int Item() const { return item_; }
  QSize sizeHint() const override { return {64, 64}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Kind kind_;
  int item_ = 0;
};

}  // namespace quillary::printing
