// Colour templates: named colour schemes kept in color_t.tml in SettingsDir
// (a tagged-value stream: list-begin; per entry the name as an untagged short
// string and the 27 scheme bytes raw; end-of-list), and saving the scheme in
// effect as one.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "mainwin/color_scheme.h"

namespace quillary {

struct TColorRec {
  QString Name;         // compared exactly
  SchemeBytes Scheme{};  // as stored; mended when put in effect
  bool operator==(const TColorRec&) const = default;
};

class TColorList {
 public:
  static constexpr int kNotFound = -1;
  static constexpr const char* kFileName = "color_t.tml";
  // color_t.tml in SettingsDir.
  static QString FilePath();
  // A name as a short string holds it: at most 255 bytes of UTF-8, cut on a
  // character boundary.
  static QString FitName(const QString& name);

  // Replaces the list by the file's entries. Damage (a missing file
  // included) keeps the entries read whole before it; returns false then.
  bool Load(const QString& file);
  // Replaces the file whole; false when it cannot be written.
  bool Save(const QString& file) const;

  // Appends the entry (its name fitted first); false when the name exists.
  bool Add(const QString& name, const SchemeBytes& scheme);
  int Find(const QString& name) const;  // kNotFound when absent
  void Delete(int index);               // out of range does nothing
  // Puts the entry's scheme in effect; out of range does nothing.
  void CopyToScheme(int index) const;

  int Count() const { return int(entries_.size()); }
  const TColorRec& At(int index) const { return entries_[std::size_t(index)]; }
  QStringList Names() const;

 private:
  std::vector<TColorRec> entries_;
};

// "Save Colors As Template": asks for a name and adds the scheme in effect
// to color_t.tml. A blank or cancelled name does nothing; an existing one
// says so and leaves the file alone. True when the file was written.
bool SaveSchemeAsTemplate();

}  // namespace quillary
