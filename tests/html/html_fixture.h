// A byte-level builder of html1.dat laid out by hand from the file format's
// block tables (offsets, padding, tags), independent of the code under test,
// and the one definition it builds: three levels, two data fields, a link
// pair, header text, both menus with two items and a long description line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstring>
#include <vector>

namespace quillary::test {

// A zero-filled block with fields put at their offsets.
class BlockBytes {
 public:
  explicit BlockBytes(int size) : b_(size, '\0') {}
  void U8(int at, int v) { b_[at] = char(uint8_t(v)); }
  void I32(int at, int64_t v) {
    for (int i = 0; i < 4; ++i) b_[at + i] = char(uint8_t(uint32_t(v) >> (8 * i)));
  }
  // A 256-byte short-string slot: length byte, then the bytes.
  void Str(int at, const QByteArray& s) {
    b_[at] = char(uint8_t(s.size()));
    std::memcpy(b_.data() + at + 1, s.constData(), size_t(s.size()));
  }
  // colour, style, font size, font name, then bold, italic, underlined, centered
  void TextSet(int at, uint32_t colour, int style, int size, const QByteArray& font,
               std::vector<int> attrs) {
    I32(at, colour);
    U8(at + 4, style);
    U8(at + 5, size);
    Str(at + 6, font);
    for (int i = 0; i < 4; ++i) U8(at + 262 + i, attrs[size_t(i)]);
  }
  const QByteArray& bytes() const { return b_; }

 private:
  QByteArray b_;
};

// Appends tagged values and raw bytes the way the file format spells them.
class FileBytes {
 public:
  void Raw(const QByteArray& b) { out_ += b; }
  void U8(int v) { out_ += char(uint8_t(v)); }
  void I32(int64_t v) {
    for (int i = 0; i < 4; ++i) out_ += char(uint8_t(uint32_t(v) >> (8 * i)));
  }
  void Str(const QByteArray& utf8) {
    if (utf8.size() <= 255) {
      U8(0x06);
      U8(int(utf8.size()));
    } else {
      U8(0x0C);
      I32(utf8.size());
    }
    out_ += utf8;
  }
  void Lines(const std::vector<QByteArray>& lines) {
    U8(0x01);
    for (const auto& l : lines) Str(l);
    U8(0x00);
  }
  qsizetype size() const { return out_.size(); }
  const QByteArray& bytes() const { return out_; }

 private:
  QByteArray out_;
};

// Where parts of the fixture start in the file, for cutting and patching.
struct FixtureOffsets {
  qsizetype rawBytes = 0;    // the eight single bytes after the two strings
  qsizetype style = 0;       // style block
  qsizetype pageA[3] = {};   // page attributes of each level
  qsizetype pageB[3] = {};   // group page body of each level
  qsizetype header[3] = {};  // header block of each level
  qsizetype menu1 = 0;       // main page's vertical menu
  qsizetype dataFields = 0;  // list-begin of the data fields
  qsizetype field[2] = {};   // each data field block
  qsizetype afterFields = 0;
  qsizetype afterStyle() const { return style + 840; }
};

// Values of page level L (1..3) in the fixture, shared with the checks.
inline QByteArray FixturePageTitle(int level) { return "Page " + QByteArray::number(level); }
inline uint32_t FixtureBackground(int level) { return 0x102030u * uint32_t(level); }
inline QByteArray FixtureLongLine() { return QByteArray(300, 'x'); }
inline const char* kFixtureLongName = "Abcdefghijklmnopqrst";  // 20 characters

inline void FixtureMenu(FileBytes& f, int level, const QByteArray& which) {
  f.I32(0x00336699 + level);  // colour
  f.U8(1);                    // style
  f.U8(3);                    // font size
  f.Str("Tahoma");
  f.U8(1);  // bold
  f.U8(0);  // italic
  f.U8(1);  // underlined
  f.U8(0x01);
  for (int i = 1; i <= 2; ++i) {
    f.Str(which + " item " + QByteArray::number(i));
    f.Str("hint " + QByteArray::number(i));
    f.Str(QByteArray(1, char('A' + i)) + ".HTM");
    f.Str(i == 1 ? "/pics/item.gif" : "");
    f.U8(i == 1 ? 1 : 0);  // show text
  }
  f.U8(0x00);
}

inline void FixtureHF(FileBytes& f, int source, const QByteArray& title) {
  BlockBytes h(1308);
  h.U8(0, source);
  h.Str(1, source ? "/srv/footer.htm" : "");
  h.Str(257, title);
  h.TextSet(516, 0x0000FF, 1, 5, "Georgia", {1, 0, 0, 1});
  h.Str(782, "/pics/logo.gif");
  h.U8(1038, 2);  // above title
  h.TextSet(1040, 0x808080, 0, 2, "Verdana", {0, 1, 0, 0});
  f.Raw(h.bytes());
  f.Lines({"<B>" + title + "</B>", "second line"});
}

inline void FixtureField(FileBytes& f, const QByteArray& name, const QByteArray& display,
                         int decimals, int total) {
  BlockBytes d(1060);
  d.Str(0, name);
  d.Str(256, display);
  d.I32(512, 200);
  d.TextSet(516, 0x0000FF, 4, 1, "Arial", {1, 0, 0, 0});
  d.TextSet(784, 0x00FF00, 0, 6, "Courier", {0, 0, 1, 1});
  d.U8(1050, decimals);
  d.U8(1051, total);
  d.I32(1052, 0xEEEEEE);
  d.I32(1056, 0xDDDDDD);
  f.Raw(d.bytes());
}

inline QByteArray FixtureFile(FixtureOffsets* at = nullptr) {
  FixtureOffsets o;
  FileBytes f;
  f.Raw(QByteArray("\x06@x9*3^", 7));
  f.U8(1);  // version
  f.Str("Sites");
  f.Str("/srv/www/sites");
  o.rawBytes = f.size();
  // image format, image files, image letter, report type, group-by 1,
  // group-by 2, level-2 letter, level-3 letter
  for (int v : {1, 1, int('p'), 2, 3, 5, int('g'), int('h')}) f.U8(v);

  o.style = f.size();
  BlockBytes s(840);
  s.U8(0, 0);  // plain
  s.TextSet(4, 0x112233, 3, 4, "Verdana", {1, 0, 0, 1});
  s.I32(272, 2);
  s.I32(276, 0xFFFFFF);
  s.U8(280, 0);
  s.U8(281, 0);
  s.U8(282, 1);
  s.U8(283, 2);
  s.I32(284, 80);
  s.I32(288, 640);
  s.TextSet(292, 0x0000FF, 1, 2, "Arial", {0, 1, 1, 0});
  s.I32(560, 0xE0E0E0);
  s.U8(564, 0);
  s.U8(565, 1);
  s.TextSet(568, 0x008000, 2, 3, "Times", {1, 1, 0, 0});
  s.U8(834, 1);
  s.U8(835, 1);
  s.U8(836, 1);
  f.Raw(s.bytes());

  for (int level = 1; level <= 3; ++level) {
    const int i = level - 1;
    o.pageA[i] = f.size();
    BlockBytes a(560);
    a.U8(0, level == 1 ? 1 : 0);
    a.Str(1, FixturePageTitle(level));
    a.Str(257, "/pics/bg" + QByteArray::number(level) + ".gif");
    a.I32(516, FixtureBackground(level));
    a.I32(520, 0x00FF00);
    a.I32(524, 0x00FFFF);
    a.I32(528, 0xFF00FF);
    a.U8(532, 1);
    a.I32(536, 10 * level);
    a.I32(540, -20);
    a.U8(544, level);  // horizontal, vertical, both
    a.I32(548, 0x111111);
    a.I32(552, 0x222222);
    a.U8(556, 1);
    a.U8(557, 0);
    f.Raw(a.bytes());

    o.pageB[i] = f.size();
    BlockBytes b(268);
    b.U8(0, 4 * level);  // columns
    b.U8(1, 1);
    b.U8(2, 2);
    b.Str(3, "Courier");
    b.U8(259, 1);  // bold
    b.U8(260, 0);  // italic
    b.U8(261, 1);  // centered
    b.U8(262, 0);
    b.I32(264, 0xABCDEF);
    f.Raw(b.bytes());

    for (int v : {1, level == 2 ? 0 : 1, 1, 1}) f.U8(v);  // include flags
    o.header[i] = f.size();
    FixtureHF(f, 0, "Welcome " + QByteArray::number(level));
    FixtureHF(f, 1, "Bye");
    if (level == 1) o.menu1 = f.size();
    FixtureMenu(f, level, "vertical");
    FixtureMenu(f, level, "horizontal");
    f.Lines({"web", "links"});
    f.Lines({"My sites"});
    f.Str(level == 1 ? "/srv/tpl.htm" : "");
  }

  o.dataFields = f.size();
  f.U8(0x01);
  o.field[0] = f.size();
  FixtureField(f, "Title", "Site title", 0, 0);
  o.field[1] = f.size();
  FixtureField(f, kFixtureLongName, "Twenty", 3, 1);
  f.U8(0x00);
  o.afterFields = f.size();
  f.Lines({"Title"});
  f.Lines({"Address"});
  f.Lines({"Line one", FixtureLongLine()});
  if (at) *at = o;
  return f.bytes();
}

}  // namespace quillary::test
