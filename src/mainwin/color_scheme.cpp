/*
 * Holds the run's colour scheme as 27 palette indexes over a fixed 16-colour palette, plus load
 * and save of its raw bytes. The scheme lives in a function-local static that starts at the
 * defaults; every change goes through SetScheme, which stores the new scheme and emits Changed
 * only when it differs. Any byte coming from a file is validated by the ColorScheme constructor.
 */
#include "mainwin/color_scheme.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/files/case_path.h"
#include "shell/options.h"

namespace quillary {

namespace {
constexpr std::array<uint32_t, kPaletteColors> kPalette = {
    0xFFFFFF, 0xC0C0C0, 0x00FFFF, 0xFFFF00, 0x00FF00, 0xFF0000, 0x0000FF, 0xFF00FF,
    0x800000, 0x808000, 0x008000, 0x008080, 0x000080, 0x800080, 0x808080, 0x000000};
constexpr SchemeBytes kDefaults = {6, 1, 0, 14, 6, 1, 14, 1, 0, 14, 6, 1, 1, 1,
                                   1, 15, 0, 15, 0, 12, 1, 6, 5, 0, 1, 1, 1};

ColorScheme& Current() {
  static ColorScheme scheme;
  return scheme;
}
}  // namespace

uint32_t PaletteColor(int index) {
  // Out-of-range indexes return 0xFF000000; valid ones get the alpha byte ORed onto the palette
  // entry.
  if (index < 0 || index >= kPaletteColors) return 0xFF000000u;
  return 0xFF000000u | kPalette[std::size_t(index)];
}

ColorScheme::ColorScheme() : bytes_(kDefaults) {}

ColorScheme::ColorScheme(const SchemeBytes& stored) : bytes_(stored) {
  // Validates per element: a stored 200 in element 3 becomes kDefaults[3], and the other bytes
  // stay as they are.
  for (std::size_t n = 0; n < bytes_.size(); ++n)
    if (bytes_[n] >= kPaletteColors) bytes_[n] = kDefaults[n];
}

const SchemeBytes& ColorScheme::Defaults() { return kDefaults; }

int ColorScheme::Element(int n) const {
  // Out-of-range element numbers read as palette index 15.
  if (n < 0 || n >= kSchemeElements) return 15;
  return bytes_[std::size_t(n)];
}

void ColorScheme::SetElement(int n, int paletteIndex) {
  if (n >= 0 && n < kSchemeElements && paletteIndex >= 0 && paletteIndex < kPaletteColors)
    bytes_[std::size_t(n)] = uint8_t(paletteIndex);
}

const ColorScheme& Scheme() { return Current(); }

void SetScheme(const ColorScheme& scheme) {
  // An equal scheme emits nothing, so the windows repaint only on a real change.
  if (Current() == scheme) return;
  Current() = scheme;
  emit SchemeChanges().Changed();
}

void SetSchemeElement(int n, int paletteIndex) {
  // Works on a copy; invalid arguments leave the copy equal, so SetScheme emits nothing.
  ColorScheme s = Current();
  s.SetElement(n, paletteIndex);
  SetScheme(s);
}

SchemeNotifier& SchemeChanges() {
  static SchemeNotifier notifier;
  return notifier;
}

bool LoadScheme(const QString& file) {
  // The file is looked up regardless of letter case.
  const QString found = QString::fromStdString(files::FindCaseInsensitive(file.toStdString()).string());
  QFile f(found);
  if (!f.open(QIODevice::ReadOnly)) return false;
  // At most 27 bytes are read; anything after them is never looked at.
  const QByteArray data = f.read(kSchemeElements);
  if (data.size() < kSchemeElements) return false;
  SchemeBytes bytes{};
  for (int n = 0; n < kSchemeElements; ++n) bytes[std::size_t(n)] = uint8_t(data[n]);
  SetScheme(ColorScheme(bytes));
  return true;
}

bool SaveScheme(const QString& file) {
  const SchemeBytes& bytes = Scheme().Bytes();
  // QSaveFile writes to a temporary file and replaces the target only on commit; cancelWriting
  // leaves the old file in place.
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(reinterpret_cast<const char*>(bytes.data()), kSchemeElements) != kSchemeElements) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

QString SchemeFilePath() { return QDir(Opt().CurrentDbDir).filePath(kSchemeFileName); }

}  // namespace quillary
