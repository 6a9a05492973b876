/*
 * Measures text for the layout and cuts text to a width.
 */
#include "printing/page_model.h"

namespace quillary::printing {

double TextMeasurer::Width(const QString& text, const FontSpec& font) {
  if (text.isEmpty()) return 0;
  // The last advance is the width of the whole text.
  return Advances(text, font).back();
}

std::vector<double> FixedMeasurer::Advances(const QString& text, const FontSpec& font) {
  std::vector<double> out;
  out.reserve(size_t(text.size()));
  // At 10 points, "abc" gives 0.1, 0.2 and 0.3 inches, and LineHeight gives 0.2 inches.
  for (qsizetype i = 1; i <= text.size(); ++i) out.push_back(double(i) * font.size / 100.0);
  return out;
}

double FixedMeasurer::LineHeight(const FontSpec& font) { return font.size / 50.0; }

QString CutToWidth(TextMeasurer& m, const QString& text, const FontSpec& font, bool (*fits)(double, double),
                   double limit) {
  if (text.isEmpty()) return text;
  const std::vector<double> adv = m.Advances(text, font);
  qsizetype n = text.size();
  while (n > 0 && !fits(adv[size_t(n - 1)], limit)) --n;
  return text.left(n);
}

}  // namespace quillary::printing
