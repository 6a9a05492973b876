// The pages a report job produces, as data: text runs, lines, boxes and
// pictures placed in inches from each page's top-left corner. The layout
// writes them, one painter draws them on every device, the preview file
// stores them, and tests compare them.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace quillary::printing {

struct FontSpec {
  QString name = "Arial";
  double size = 10;   // points
  uint8_t style = 0;  // bold 1, italic 2, underline 4, strike-out 8
  uint32_t color = 0;  // 0x00BBGGRR
  bool Bold() const { return style & 1; }
  bool Italic() const { return style & 2; }
  bool Underline() const { return style & 4; }
  bool StrikeOut() const { return style & 8; }
  bool operator==(const FontSpec&) const = default;
};

struct RectIn {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double Width() const { return x2 - x1; }
  double Height() const { return y2 - y1; }
  bool operator==(const RectIn&) const = default;
};

enum class Align : uint8_t { Left = 0, Right = 1, Center = 2 };
enum class ItemKind : uint8_t { Text = 1, Line = 2, Box = 3, Image = 4 };

// One thing on a page. Text: `text` in `font` aligned in `rect` and clipped
// to it. Line: from (x1, y1) to (x2, y2) of `rect`, `penWidth` points.
// Box: `rect` filled with `shade` (0 none, else grey level 1..255) and
// outlined. Image: `picture` (encoded file bytes) stretched into `rect`.
struct PageItem {
  ItemKind kind = ItemKind::Text;
  RectIn rect;
  QString text;
  FontSpec font;
  Align align = Align::Left;
  double penWidth = 0.5;
  uint8_t shade = 0;
  QByteArray picture;
  int pixelWidth = 0, pixelHeight = 0;
  bool screenOnly = false;  // drawn in the preview, never on paper or PDF
  bool operator==(const PageItem&) const = default;
};

struct Page {
  double width = 8.5, height = 11;  // inches
  std::vector<PageItem> items;
  bool operator==(const Page&) const = default;
};

using PageModel = std::vector<Page>;

// Text widths for the layout. The program measures with one set of font
// metrics for every output, so the preview, the PDF and the paper agree.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The x position after each character of `text`, in inches; one pass, so
  // cutting a text to a width never measures it again.
  virtual std::vector<double> Advances(const QString& text, const FontSpec& font) = 0;
  virtual double LineHeight(const FontSpec& font) = 0;  // inches
  double Width(const QString& text, const FontSpec& font);
};

// Every character 0.01 inch per point wide, lines 0.02 inch per point high:
// page models laid out with it are exact numbers.
class FixedMeasurer : public TextMeasurer {
 public:
  std::vector<double> Advances(const QString& text, const FontSpec& font) override;
  double LineHeight(const FontSpec& font) override;
};

// The longest start of `text` whose width passes `fits(width)`; empty when
// not even one character does.
QString CutToWidth(TextMeasurer& m, const QString& text, const FontSpec& font, bool (*fits)(double, double),
                   double limit);

}  // namespace quillary::printing
