// The colour scheme of the main window and the record form: 27 screen
// elements, each an index into a fixed palette of 16 colours, the scheme in
// effect for the run with its one change notification, and color.lst.
#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace quillary {

inline constexpr int kSchemeElements = 27;
inline constexpr int kPaletteColors = 16;
using SchemeBytes = std::array<uint8_t, kSchemeElements>;

// Element numbers the windows use.
namespace element {
inline constexpr int RecordButtonText = 0, RecordButtonBg = 1, SelectedButtonText = 2,
                     SelectedButtonBg = 3, TabText = 4, TabBg = 5, EmptyTabText = 6, EmptyTabBg = 7,
                     SelectedTabText = 8, SelectedTabBg = 9, ListPane = 12, SpeedBar = 13, WindowBg = 14,
                     LineText = 15, LineBg = 16, MemoText = 17, MemoBg = 18, LabelsText = 19,
                     LabelsBg = 20, CurrencyPositive = 21, CurrencyNegative = 22, CurrencyBg = 23,
                     FormPages = 24, RecordSpeedBar = 25, RightPane = 26;
}

uint32_t PaletteColor(int index);  // 0..15 as 0xFFRRGGBB; out of range gives black

// A scheme is a value: copied whole and compared whole (the options dialog
// keeps the one it opened with).
class ColorScheme {
 public:
  ColorScheme();
  // The bytes as stored; a byte outside the palette gives that element its
  // default, so no element ever names a colour the palette lacks.
  explicit ColorScheme(const SchemeBytes& stored);
  static const SchemeBytes& Defaults();
  int Element(int n) const;  // palette index
  uint32_t Rgb(int n) const { return PaletteColor(Element(n)); }
  void SetElement(int n, int paletteIndex);
  const SchemeBytes& Bytes() const { return bytes_; }
  bool operator==(const ColorScheme&) const = default;

 private:
  SchemeBytes bytes_;
};

// The scheme in effect for the run, and its changes. Every change goes
// through SetScheme or SetSchemeElement so that the windows hear of it once
// and repaint everything together.
const ColorScheme& Scheme();
void SetScheme(const ColorScheme& scheme);
void SetSchemeElement(int n, int paletteIndex);

class SchemeNotifier : public QObject {
  Q_OBJECT
 signals:
  // The scheme in effect differs from what the windows last painted.
  void Changed();
};
SchemeNotifier& SchemeChanges();

// color.lst: the 27 bytes. A file shorter than that, or unreadable, leaves
// the scheme unchanged (false); bytes after the 27th are ignored.
inline constexpr const char* kSchemeFileName = "color.lst";
bool LoadScheme(const QString& file);
// Replaces the file whole; false (and no message: a public database may be
// read-only for this user) when it cannot be written.
bool SaveScheme(const QString& file);
// color.lst of the current database directory.
QString SchemeFilePath();

}  // namespace quillary
