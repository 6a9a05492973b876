// The fixed-size byte blocks of an HTML report definition (style block, page
// attributes, group page body) with typed access to their fields; the blocks
// go to file byte for byte, so their offsets live here and nowhere else.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <cstdint>

namespace quillary {

class StreamReader;
class StreamWriter;

// Colours are 0x00BBGGRR values, red in the low byte.
constexpr uint32_t kHtmlSilver = 0xC0C0C0;
constexpr int kHtmlMaxStyle = 6;     // 0 Normal, 1..6 Heading n
constexpr int kHtmlMaxFontSize = 7;  // 0 Normal, 1..7 HTML font size n
constexpr int kHtmlShortStringBytes = 255;

// One set of text attributes. Sets that have no colour, no underline or no
// centering ignore those members.
struct TTextStyle {
  uint32_t Colour = 0;
  int Style = 0;
  int FontSize = 0;
  QString FontName;
  bool Bold = false;
  bool Italic = false;
  bool Underlined = false;
  bool Centered = false;
  bool operator==(const TTextStyle&) const = default;
};

// A short string as the definition keeps it outside a block: UTF-8 of at
// most 255 bytes, cut on a character boundary.
QString HtmlShortString(const QString& text);

// A value outside 0..last is the member's default.
inline int HtmlChoice(int value, int last, int fallback) {
  return value < 0 || value > last ? fallback : value;
}

// A file-name prefix letter: a..z or none (zero); capitals become small
// letters and anything else is the default, so a hand-edited file cannot put
// a path separator into a generated file name.
QChar HtmlPrefixLetter(QChar letter, QChar fallback);

// A block of N bytes with little-endian fields at fixed offsets. A new block
// is all zero, so padding is written as zero.
template <int N>
class TRawBlock {
 public:
  static constexpr int kSize = N;

  const std::array<uint8_t, N>& Bytes() const { return bytes_; }
  QByteArray ToByteArray() const {
    return QByteArray(reinterpret_cast<const char*>(bytes_.data()), N);
  }
  bool operator==(const TRawBlock&) const = default;

 protected:
  void LoadBytes(const QByteArray& raw);  // exactly N bytes
  void ReadBlock(StreamReader& r);
  void WriteBlock(StreamWriter& w) const;

  int Byte(int at) const { return bytes_[at]; }
  void SetByte(int at, int value) { bytes_[at] = uint8_t(value); }
  bool Flag(int at) const { return bytes_[at] != 0; }
  void SetFlag(int at, bool on) { bytes_[at] = on ? 1 : 0; }
  int32_t Int32(int at) const;
  void SetInt32(int at, int32_t value);
  uint32_t Colour(int at) const { return uint32_t(Int32(at)); }
  void SetColour(int at, uint32_t value) { SetInt32(at, int32_t(value)); }
  // A 256-byte slot: length byte, then up to 255 bytes of UTF-8.
  QString Text(int at) const;
  void SetText(int at, const QString& text);
  void SetChoice(int at, int value, int last, int fallback) {
    SetByte(at, HtmlChoice(value, last, fallback));
  }

  // The usual set: colour, style, font size, 256-byte font name, then the
  // four attribute flags bold, italic, underlined, centered.
  TTextStyle FullTextStyle(int at) const;
  void SetFullTextStyle(int at, const TTextStyle& s, int styleDefault = 0);

  // Used after reading: out-of-range values become their defaults, flags
  // become 0 or 1 and padding becomes zero.
  void CheckChoice(int at, int last, int fallback) { SetChoice(at, Byte(at), last, fallback); }
  void CheckFlag(int at) { SetFlag(at, Flag(at)); }
  void CheckFullTextStyle(int at, int styleDefault = 0) {
    SetFullTextStyle(at, FullTextStyle(at), styleDefault);
  }
  void ZeroPadding(int at, int size);

  std::array<uint8_t, N> bytes_{};
};

// The record body and group header styles of a definition: 840 bytes.
class TStyleBlock : public TRawBlock<840> {
 public:
  enum BodyFormat { Plain = 0, Tabular = 1 };
  enum TableWidthKind { AsNeeded = 0, PercentOfScreen = 1, InPixels = 2 };

  TStyleBlock();
  void ReadFrom(StreamReader& r);
  void WriteTo(StreamWriter& w) const { WriteBlock(w); }

  int BodyFormat() const { return Byte(0); }
  void SetBodyFormat(int v) { SetChoice(0, v, Tabular, Tabular); }
  TTextStyle DataText() const { return FullTextStyle(4); }
  void SetDataText(const TTextStyle& s) { SetFullTextStyle(4, s); }
  int32_t BorderWidth() const { return Int32(272); }
  void SetBorderWidth(int32_t v) { SetInt32(272, v); }
  uint32_t DataBackground() const { return Colour(276); }
  void SetDataBackground(uint32_t c) { SetColour(276, c); }
  bool ColumnHeaders() const { return Flag(280); }
  void SetColumnHeaders(bool on) { SetFlag(280, on); }
  bool TransparentTable() const { return Flag(281); }
  void SetTransparentTable(bool on) { SetFlag(281, on); }
  bool TableCentered() const { return Flag(282); }
  void SetTableCentered(bool on) { SetFlag(282, on); }
  int TableWidthKind() const { return Byte(283); }
  void SetTableWidthKind(int v) { SetChoice(283, v, InPixels, AsNeeded); }
  int32_t TableWidthPercent() const { return Int32(284); }
  void SetTableWidthPercent(int32_t v) { SetInt32(284, v); }
  int32_t TableWidthPixels() const { return Int32(288); }
  void SetTableWidthPixels(int32_t v) { SetInt32(288, v); }
  TTextStyle LabelText() const { return FullTextStyle(292); }
  void SetLabelText(const TTextStyle& s) { SetFullTextStyle(292, s); }
  uint32_t LabelBackground() const { return Colour(560); }
  void SetLabelBackground(uint32_t c) { SetColour(560, c); }
  bool IncludeLabels() const { return Flag(564); }
  void SetIncludeLabels(bool on) { SetFlag(564, on); }
  bool SeparateWithRule() const { return Flag(565); }
  void SetSeparateWithRule(bool on) { SetFlag(565, on); }
  TTextStyle GroupHeaderText() const { return FullTextStyle(568); }
  void SetGroupHeaderText(const TTextStyle& s) { SetFullTextStyle(568, s); }
  bool UseFieldAttributes() const { return Flag(834); }
  void SetUseFieldAttributes(bool on) { SetFlag(834, on); }
  bool DisplayGroupHeader() const { return Flag(835); }
  void SetDisplayGroupHeader(bool on) { SetFlag(835, on); }
  bool AlternateRowColours() const { return Flag(836); }
  void SetAlternateRowColours(bool on) { SetFlag(836, on); }
};

// Block A of a page level, the page attributes: 560 bytes.
class TPageAttributes : public TRawBlock<560> {
 public:
  enum PageMenu { NoMenu = 0, HorizontalMenu = 1, VerticalMenu = 2, BothMenus = 3 };

  TPageAttributes();
  void ReadFrom(StreamReader& r);
  void WriteTo(StreamWriter& w) const { WriteBlock(w); }

  bool IncludeProlog() const { return Flag(0); }
  void SetIncludeProlog(bool on) { SetFlag(0, on); }
  QString Title() const { return Text(1); }
  void SetTitle(const QString& t) { SetText(1, t); }
  QString BackgroundPicture() const { return Text(257); }
  void SetBackgroundPicture(const QString& t) { SetText(257, t); }
  uint32_t BackgroundColour() const { return Colour(516); }
  void SetBackgroundColour(uint32_t c) { SetColour(516, c); }
  uint32_t LinkColour() const { return Colour(520); }
  void SetLinkColour(uint32_t c) { SetColour(520, c); }
  uint32_t VisitedLinkColour() const { return Colour(524); }
  void SetVisitedLinkColour(uint32_t c) { SetColour(524, c); }
  uint32_t ActiveLinkColour() const { return Colour(528); }
  void SetActiveLinkColour(uint32_t c) { SetColour(528, c); }
  bool EmbedInTable() const { return Flag(532); }
  void SetEmbedInTable(bool on) { SetFlag(532, on); }
  int32_t LeftMargin() const { return Int32(536); }
  void SetLeftMargin(int32_t v) { SetInt32(536, v); }
  int32_t TopMargin() const { return Int32(540); }
  void SetTopMargin(int32_t v) { SetInt32(540, v); }
  int Menu() const { return Byte(544); }
  void SetMenu(int v) { SetChoice(544, v, BothMenus, NoMenu); }
  uint32_t LeftMarginColour() const { return Colour(548); }
  void SetLeftMarginColour(uint32_t c) { SetColour(548, c); }
  uint32_t TopMarginColour() const { return Colour(552); }
  void SetTopMarginColour(uint32_t c) { SetColour(552, c); }
  bool UseLeftMarginColour() const { return Flag(556); }
  void SetUseLeftMarginColour(bool on) { SetFlag(556, on); }
  bool UseTopMarginColour() const { return Flag(557); }
  void SetUseTopMarginColour(bool on) { SetFlag(557, on); }
};

// Block B of a page level, the index of the next level's groups: 268 bytes.
// Its text set has no colour and no underline.
class TGroupPageBody : public TRawBlock<268> {
 public:
  static constexpr int kMaxColumns = 99;

  TGroupPageBody();
  void ReadFrom(StreamReader& r);
  void WriteTo(StreamWriter& w) const { WriteBlock(w); }

  // 0 = list format, 1..99 = a table of that many columns.
  int Columns() const { return Byte(0); }
  void SetColumns(int v) { SetChoice(0, v, kMaxColumns, 0); }
  TTextStyle TextStyle() const;
  void SetTextStyle(const TTextStyle& s);
  bool TransparentTable() const { return Flag(262); }
  void SetTransparentTable(bool on) { SetFlag(262, on); }
  uint32_t TableBackground() const { return Colour(264); }
  void SetTableBackground(uint32_t c) { SetColour(264, c); }
};

}  // namespace quillary
