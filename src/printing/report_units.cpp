/*
 * Converts between the designer's number texts and its stored widths. Widths are whole hundredths
 * of the current unit, rounded with halves going to the even neighbour and clamped to
 * 0..kMaxEntryWidth. Texts are shown in general format with the locale's decimal separator, and
 * are read back by turning that separator into a dot before a C-locale parse. A change of units
 * multiplies or divides by 2.54. Paper sizes are inch figures scaled by the unit factor, except
 * A4, which is built from its centimetre size.
 */
#include "printing/report_units.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "printing/report_rec.h"
#include "shell/text_helpers.h"

namespace quillary::printing {

QString GeneralNumber(double value) {
  QString s = QString::number(value, 'g', 15);
  const QString dec = QLocale().decimalPoint();
  if (dec != ".") s.replace('.', dec);
  return s;
}

// llrint follows the current rounding mode, which by default rounds to nearest with ties to even:
// 2.5 gives 2 and 3.5 gives 4.
long long RoundEven(double value) { return std::llrint(value); }

// Negative values become 0 and larger ones stop at the cap, so -5 gives 0 and 70000 gives 65515.
int CapWidth(long long hundredths) { return int(std::clamp<long long>(hundredths, 0, kMaxEntryWidth)); }

double UnitFactor(int units) { return units == 1 ? kCmPerInch : 1.0; }

int DefaultWidth(FieldClass kind, int units) {
  double w = 2;
  switch (kind) {
    case FieldClass::Picture: w = 4; break;
    case FieldClass::Memo: w = 3; break;
    case FieldClass::Float: w = 1.5; break;
    case FieldClass::Date: w = 1; break;
    case FieldClass::Other: break;
  }
  // For example, a Date field in centimetres is 2.54 * 1 * 100 = 254, and a Float field in inches
  // is 1.5 * 100 = 150.
  return CapWidth(RoundEven(UnitFactor(units) * w * 100));
}

int ConvertWidth(int width, bool toCentimetres) {
  // For example, 100 hundredths of an inch become 254 in centimetres, and 254 go back to 100.
  return CapWidth(RoundEven(toCentimetres ? width * kCmPerInch : width / kCmPerInch));
}

QString ConvertNumberText(const QString& text, bool toCentimetres) {
  const double v = ParseLooseNumber(text);
  return GeneralNumber(toCentimetres ? v * kCmPerInch : v / kCmPerInch);
}

std::optional<std::pair<double, double>> PaperSize(int paper, int units) {
  const double f = UnitFactor(units);
  switch (paper) {
    case kLetter: return std::pair(8.5 * f, 11 * f);
    case kLegal: return std::pair(8.5 * f, 14 * f);
    // In inches A4 comes out as about 8.27 by 11.69.
    case kA4: return units == 1 ? std::pair(21.0, 29.7) : std::pair(21 / kCmPerInch, 29.7 / kCmPerInch);
    case kEnvelope10: return std::pair(9.5 * f, 4.125 * f);
    default: return std::nullopt;
  }
}

std::optional<std::pair<QString, QString>> ExactPaperAfterUnits(int paper, int units) {
  if (units == 1 && paper == kA4) return std::pair(GeneralNumber(21), GeneralNumber(29.7));
  if (units == 0 && paper == kLetter) return std::pair(GeneralNumber(8.5), GeneralNumber(11));
  if (units == 0 && paper == kLegal) return std::pair(GeneralNumber(8.5), GeneralNumber(14));
  return std::nullopt;
}

QString CutToTwoDecimals(const QString& text) {
  const QString dec = QLocale().decimalPoint();
  const qsizetype at = text.indexOf(dec);
  // With "." as the separator, "1.2345" has its separator at index 1, which leaves 4 digits after
  // it, so it is cut to "1.23". "1.2" and "12" come back unchanged.
  if (at < 0 || text.size() - at - dec.size() <= 2) return text;
  return text.left(at + dec.size() + 2);
}

int WidthFromText(const QString& text) {
  QString c = text.trimmed();
  const QString dec = QLocale().decimalPoint();
  if (dec != ".") c.replace(dec, ".");
  bool ok = false;
  const double v = QLocale::c().toDouble(c, &ok);
  // Empty or unparsable text gives 0. " 1.5 " gives 150.
  if (!ok || !std::isfinite(v)) return 0;
  return CapWidth(RoundEven(v * 100));
}

QString WidthText(int width) { return GeneralNumber(width / 100.0); }

}  // namespace quillary::printing
