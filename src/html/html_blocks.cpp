/*
 * Gives typed access to fields at fixed offsets inside fixed-size byte arrays, and fills in the
 * defaults and post-read checks of three block kinds. Each integer is read and written
 * little-endian one byte at a time, so the bytes on file do not depend on the host's byte order. A
 * text field is a length byte followed by UTF-8. Every block's ReadFrom loads the raw bytes first
 * and then runs its Check and ZeroPadding calls. These turn out-of-range choices into defaults,
 * flags into 0 or 1, and padding into zero, so comparing blocks byte for byte compares only
 * meaningful values.
 */
#include "html/html_blocks.h"

#include <algorithm>
#include <cstring>

#include "shell/tagged_stream.h"
#include "shell/text_helpers.h"

namespace quillary {

// Encodes to UTF-8 cut to at most kHtmlShortStringBytes and decodes again, the same cut SetText
// applies to a block slot.
QString HtmlShortString(const QString& text) {
  return QString::fromUtf8(Utf8Cut(text, kHtmlShortStringBytes));
}

// Examples: 'B' becomes 'b', 'q' and a zero character pass through unchanged, and '/' or a digit
// becomes the fallback.
QChar HtmlPrefixLetter(QChar letter, QChar fallback) {
  const char16_t c = letter.unicode();
  if (c == 0 || (c >= u'a' && c <= u'z')) return letter;
  if (c >= u'A' && c <= u'Z') return QChar(char16_t(c - u'A' + u'a'));
  return fallback;
}

template <int N>
void TRawBlock<N>::LoadBytes(const QByteArray& raw) {
  // Copies at most N bytes; a shorter array leaves the remaining bytes as they were.
  std::memcpy(bytes_.data(), raw.constData(), size_t(std::min<qsizetype>(raw.size(), N)));
}

template <int N>
void TRawBlock<N>::ReadBlock(StreamReader& r) {
  LoadBytes(r.ReadRaw(N));
}

template <int N>
void TRawBlock<N>::WriteBlock(StreamWriter& w) const {
  w.WriteRaw(bytes_.data(), N);
}

template <int N>
int32_t TRawBlock<N>::Int32(int at) const {
  // Little-endian: the bytes C0 C0 C0 00 give 0x00C0C0C0, which is kHtmlSilver.
  return int32_t(uint32_t(bytes_[at]) | (uint32_t(bytes_[at + 1]) << 8) |
                 (uint32_t(bytes_[at + 2]) << 16) | (uint32_t(bytes_[at + 3]) << 24));
}

template <int N>
void TRawBlock<N>::SetInt32(int at, int32_t value) {
  const auto v = uint32_t(value);
  for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (8 * i));
}

template <int N>
QString TRawBlock<N>::Text(int at) const {
  // The length byte is at most 255, so reading stays inside the 256-byte slot.
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes_.data() + at + 1), bytes_[at]);
}

template <int N>
void TRawBlock<N>::SetText(int at, const QString& text) {
  // The cut keeps the length at 255 or less, so it fits the single length byte written below.
  const QByteArray b = Utf8Cut(text, kHtmlShortStringBytes);
  // The unused tail of the slot is zeroed so equal texts give equal blocks.
  std::fill(bytes_.begin() + at + 1, bytes_.begin() + at + 256, uint8_t(0));
  bytes_[at] = uint8_t(b.size());
  std::memcpy(bytes_.data() + at + 1, b.constData(), size_t(b.size()));
}

template <int N>
TTextStyle TRawBlock<N>::FullTextStyle(int at) const {
  // Layout from `at`: colour in 4 bytes, style, font size, a 256-byte name slot (at+6..at+261),
  // then four flags at at+262..at+265, which makes 266 bytes. At offset 4 the set ends at 269,
  // which is why the style block pads 270..271 before its border width at 272.
  TTextStyle s;
  s.Colour = Colour(at);
  s.Style = Byte(at + 4);
  s.FontSize = Byte(at + 5);
  s.FontName = Text(at + 6);
  s.Bold = Flag(at + 262);
  s.Italic = Flag(at + 263);
  s.Underlined = Flag(at + 264);
  s.Centered = Flag(at + 265);
  return s;
}

template <int N>
void TRawBlock<N>::SetFullTextStyle(int at, const TTextStyle& s, int styleDefault) {
  SetColour(at, s.Colour);
  SetChoice(at + 4, s.Style, kHtmlMaxStyle, styleDefault);
  SetChoice(at + 5, s.FontSize, kHtmlMaxFontSize, 0);
  // Rewriting an unchanged name would re-encode bytes that are not valid
  // UTF-8; only a changed name is stored.
  if (Text(at + 6) != s.FontName) SetText(at + 6, s.FontName);
  SetFlag(at + 262, s.Bold);
  SetFlag(at + 263, s.Italic);
  SetFlag(at + 264, s.Underlined);
  SetFlag(at + 265, s.Centered);
}

template <int N>
void TRawBlock<N>::ZeroPadding(int at, int size) {
  std::fill(bytes_.begin() + at, bytes_.begin() + at + size, uint8_t(0));
}

// Member functions are defined here and not in the header, so every block size used elsewhere has
// to be instantiated: style block, page attributes, group page body, header/footer and data field.
template class TRawBlock<840>;
template class TRawBlock<560>;
template class TRawBlock<268>;
template class TRawBlock<1308>;
template class TRawBlock<1060>;

// ---------------------------------------------------------------- style block

TStyleBlock::TStyleBlock() {
  // Only non-zero defaults are set; every other field stays zero from the array's initialiser.
  SetBodyFormat(Tabular);
  SetBorderWidth(1);
  SetDataBackground(kHtmlSilver);
  SetColumnHeaders(true);
  SetTransparentTable(true);
  SetTableCentered(true);
  SetTableWidthKind(AsNeeded);
  SetTableWidthPercent(100);
  SetTableWidthPixels(800);
  SetLabelBackground(kHtmlSilver);
  SetIncludeLabels(true);
  SetSeparateWithRule(true);
}

void TStyleBlock::ReadFrom(StreamReader& r) {
  // Text slots are not checked here; they are read back as UTF-8 with their stored length.
  ReadBlock(r);
  CheckChoice(0, Tabular, Tabular);
  ZeroPadding(1, 3);
  CheckFullTextStyle(4);
  ZeroPadding(270, 2);
  for (int at : {280, 281, 282, 564, 565, 834, 835, 836}) CheckFlag(at);
  CheckChoice(283, InPixels, AsNeeded);
  CheckFullTextStyle(292);
  ZeroPadding(558, 2);
  ZeroPadding(566, 2);
  CheckFullTextStyle(568);
  ZeroPadding(837, 3);
}

// ---------------------------------------------------------------- page blocks

TPageAttributes::TPageAttributes() {
  // With red in the low byte, 0xFF0000 is pure blue and 0x0000FF is pure red.
  SetIncludeProlog(true);
  SetBackgroundColour(kHtmlSilver);
  SetLinkColour(0xFF0000);
  SetVisitedLinkColour(0x800080);
  SetActiveLinkColour(0x0000FF);
  SetLeftMarginColour(kHtmlSilver);
  SetTopMarginColour(kHtmlSilver);
}

void TPageAttributes::ReadFrom(StreamReader& r) {
  // Title occupies 1..256 and background picture 257..512, so 513..515 is padding before the first
  // colour at 516.
  ReadBlock(r);
  for (int at : {0, 532, 556, 557}) CheckFlag(at);
  ZeroPadding(513, 3);
  ZeroPadding(533, 3);
  CheckChoice(544, BothMenus, NoMenu);
  ZeroPadding(545, 3);
  ZeroPadding(558, 2);
}

TGroupPageBody::TGroupPageBody() {
  SetTransparentTable(true);
  SetTableBackground(kHtmlSilver);
}

TTextStyle TGroupPageBody::TextStyle() const {
  TTextStyle s;
  // This set has no colour and no underline: style at 1, size at 2, name slot 3..258, then bold,
  // italic and centered at 259..261.
  s.Style = Byte(1);
  s.FontSize = Byte(2);
  s.FontName = Text(3);
  s.Bold = Flag(259);
  s.Italic = Flag(260);
  s.Centered = Flag(261);
  return s;
}

void TGroupPageBody::SetTextStyle(const TTextStyle& s) {
  SetChoice(1, s.Style, kHtmlMaxStyle, 0);
  SetChoice(2, s.FontSize, kHtmlMaxFontSize, 0);
  if (Text(3) != s.FontName) SetText(3, s.FontName);
  SetFlag(259, s.Bold);
  SetFlag(260, s.Italic);
  SetFlag(261, s.Centered);
}

void TGroupPageBody::ReadFrom(StreamReader& r) {
  ReadBlock(r);
  CheckChoice(0, kMaxColumns, 0);
  // Reading and writing back the same values clamps the style and size and stores an unchanged
  // name untouched.
  SetTextStyle(TextStyle());
  CheckFlag(262);
  ZeroPadding(263, 1);
}

}  // namespace quillary
