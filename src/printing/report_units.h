// Numbers of the report designer: the general number format of its edits,
// rounding to the even neighbour, widths in hundredths of a unit, the default
// width of a field, the standard paper sizes and the change of units.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace quillary::printing {

inline constexpr double kCmPerInch = 2.54;

// What the designer needs to know of a user field.
enum class FieldClass { Other, Date, Float, Memo, Picture };

// Shortest general format, up to 15 significant digits, with the locale's
// decimal separator.
QString GeneralNumber(double value);
// Nearest whole number, halves to the even neighbour.
long long RoundEven(double value);
// A width in hundredths, capped so that its stored 16-bit value never wraps.
int CapWidth(long long hundredths);

// 1 for inches, 2.54 for centimetres.
double UnitFactor(int units);
int DefaultWidth(FieldClass kind, int units);
// Hundredths of one unit into the other.
int ConvertWidth(int width, bool toCentimetres);
// A number text multiplied (to centimetres) or divided by 2.54.
QString ConvertNumberText(const QString& text, bool toCentimetres);

// Width and height of a paper item in the given units; none for "Custom".
std::optional<std::pair<double, double>> PaperSize(int paper, int units);
// After a change of units some papers are set to their exact size.
std::optional<std::pair<QString, QString>> ExactPaperAfterUnits(int paper, int units);

// The width box: more than two digits after the separator are cut.
QString CutToTwoDecimals(const QString& text);
// The width a typed text stands for: 0 when it does not parse.
int WidthFromText(const QString& text);
// The width shown for an entry.
QString WidthText(int width);

}  // namespace quillary::printing
