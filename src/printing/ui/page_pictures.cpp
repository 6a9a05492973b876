/*
 * Paints the small pictures of the page tab with QPainter paths. A sheet with a folded corner
 * stands for the orientation and for letter, A4 and legal paper, an envelope stands for
 * Envelope10, and nothing is drawn for a custom paper. Each shape keeps its proportions and is
 * fitted, centred, into the widget less a 3-pixel border. SetItem stores the item and asks for a
 * repaint.
 */
#include "printing/ui/page_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include "printing/report_rec.h"

namespace quillary::printing {

namespace {

// A sheet with a folded top-right corner and a few lines of text on it.
void DrawSheet(QPainter& p, const QRectF& r, bool lines) {
  // The fold is 22 % of the sheet's shorter side.
  const qreal fold = std::min(r.width(), r.height()) * 0.22;
  QPainterPath sheet;
  sheet.moveTo(r.topLeft());
  sheet.lineTo(r.right() - fold, r.top());
  sheet.lineTo(r.right(), r.top() + fold);
  sheet.lineTo(r.bottomRight());
  sheet.lineTo(r.bottomLeft());
  sheet.closeSubpath();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawPath(sheet);
  QPainterPath corner;
  corner.moveTo(r.right() - fold, r.top());
  corner.lineTo(r.right() - fold, r.top() + fold);
  corner.lineTo(r.right(), r.top() + fold);
  // The fold is a grey triangle drawn over the white sheet.
  p.setBrush(QColor(210, 210, 210));
  p.drawPath(corner);
  if (!lines) return;
  p.setPen(QPen(QColor(0, 0, 160), 1));
  const qreal left = r.left() + r.width() * 0.15;
  const qreal right = r.right() - r.width() * 0.15;
  // Text lines are 5 px apart. Each one is shortened by 0, 10 or 20 % of the width, depending on
  // its y, so the lines look ragged.
  for (qreal y = r.top() + fold + 4; y < r.bottom() - 4; y += 5)
    p.drawLine(QPointF(left, y), QPointF(right - ((int(y) / 5) % 3) * r.width() * 0.1, y));
}

void DrawEnvelope(QPainter& p, const QRectF& r) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QColor(250, 245, 225));
  p.drawRect(r);
  // The two flap lines meet a little below the centre.
  p.drawLine(r.topLeft(), QPointF(r.center().x(), r.center().y() + r.height() * 0.1));
  p.drawLine(r.topRight(), QPointF(r.center().x(), r.center().y() + r.height() * 0.1));
  p.setBrush(QColor(200, 60, 60));
  // A red stamp is drawn near the top-right corner.
  p.drawRect(QRectF(r.right() - r.width() * 0.18, r.top() + 4, r.width() * 0.12, r.height() * 0.22));
}

}  // namespace

TPagePicture::TPagePicture(Kind kind, const QString& name, QWidget* parent) : QWidget(parent), kind_(kind) {
  setObjectName(name);
  setMinimumSize(56, 56);
}

void TPagePicture::SetItem(int item) {
  item_ = item;
  update();
}

void TPagePicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
  auto centred = [&area](qreal w, qreal h) {
    // The smaller scale makes the shape fit both ways. For a 50 x 50 area and 11 x 8.5 the scale
    // is min(4.55, 5.88) = 4.55, which gives 50 x 38.6.
    const qreal s = std::min(area.width() / w, area.height() / h);
    return QRectF(area.center().x() - w * s / 2, area.center().y() - h * s / 2, w * s, h * s);
  };
  if (kind_ == Kind::Orientation) {
    // Item 1 is drawn turned. Any other value is drawn upright.
    DrawSheet(p, item_ == 1 ? centred(11, 8.5) : centred(8.5, 11), true);
    return;
  }
  switch (item_) {
    case kLetter:
    // A4 is drawn with letter's proportions.
    case kA4: DrawSheet(p, centred(8.5, 11), false); break;
    case kLegal: DrawSheet(p, centred(8.5, 14), false); break;
    case kEnvelope10: DrawEnvelope(p, centred(9.5, 4.125)); break;
    default: break;  // a custom page has no shape of its own
  }
}

}  // namespace quillary::printing
