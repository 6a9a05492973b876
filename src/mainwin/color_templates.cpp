/*
 * Keeps the named colour templates in memory and moves them to and from the settings file as a
 * tagged stream. Load replaces the entries with those read, Add and Delete edit the list, and Save
 * writes the whole list back. SaveSchemeAsTemplate runs a full round: it asks for a name, loads
 * the file, appends the scheme in effect and saves, so the file is always read before the addition
 * and rewritten after it.
 */
#include "mainwin/color_templates.h"

#include <QDir>

#include "shell/messages.h"
#include "shell/options.h"
#include "shell/tagged_stream.h"
#include "shell/text_helpers.h"

namespace quillary {

namespace {
namespace text {
inline const QString kSaveCaption = "Save Colors As Template";
inline const QString kSavePrompt = "Template Name:";
inline const QString kDuplicate = "Duplicate name - template not saved!";
inline const QString kCannotSave = "Could not Save Options to a File!";
}  // namespace text
}  // namespace

QString TColorList::FilePath() { return Opt().SettingsFile(kFileName); }

QString TColorList::FitName(const QString& name) {
  QByteArray utf8 = name.toUtf8();
  if (utf8.size() <= 255) return name;
  // Example: for a 300-byte name, cut starts at 255; if byte 255 is the second byte of a two-byte
  // character, cut steps back to 254, and left(254) keeps only whole characters.
  qsizetype cut = 255;
  // Back to the first byte of a character (continuation bytes are 10xxxxxx).
  while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
  return QString::fromUtf8(utf8.left(cut));
}

bool TColorList::Load(const QString& file) {
  // Cleared first, so the old entries never mix with those read from the file.
  entries_.clear();
  try {
    // Any StreamError, a missing file included, jumps to the catch, and the entries pushed before
    // it stay in the list.
    StreamReader r = StreamReader::FromFile(file);
    r.ReadListBegin();
    // A name is never empty, so a zero length byte is the end-of-list tag.
    for (;;) {
      // The length byte is read first, and its value then says how many name bytes follow.
      const uint8_t length = r.ReadRawUInt8();
      if (length == uint8_t(StreamTag::EndOfList)) break;
      TColorRec rec;
      rec.Name = QString::fromUtf8(r.ReadRaw(length));
      const QByteArray bytes = r.ReadRaw(kSchemeElements);
      for (int n = 0; n < kSchemeElements; ++n) rec.Scheme[std::size_t(n)] = uint8_t(bytes[n]);
      entries_.push_back(std::move(rec));
    }
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

bool TColorList::Save(const QString& file) const {
  StreamWriter w;
  w.WriteListBegin();
  for (const TColorRec& rec : entries_) {
    const QByteArray name = rec.Name.toUtf8();
    // Names added through Add are at most 255 bytes, so their length fits in this byte.
    w.WriteRawUInt8(uint8_t(name.size()));
    w.WriteRaw(name);
    w.WriteRaw(rec.Scheme.data(), kSchemeElements);
  }
  w.WriteListEnd();
  try {
    w.SaveToFile(file);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

bool TColorList::Add(const QString& name, const SchemeBytes& scheme) {
  const QString fitted = FitName(name);
  // The check runs on the fitted name, so two long names that share their first 255 bytes count as
  // the same name.
  if (Find(fitted) != kNotFound) return false;
  entries_.push_back({fitted, scheme});
  return true;
}

int TColorList::Find(const QString& name) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].Name == name) return int(i);
  return kNotFound;
}

void TColorList::Delete(int index) {
  if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

void TColorList::CopyToScheme(int index) const {
  if (index >= 0 && index < Count()) SetScheme(ColorScheme(entries_[std::size_t(index)].Scheme));
}

QStringList TColorList::Names() const {
  QStringList names;
  for (const TColorRec& rec : entries_) names << rec.Name;
  return names;
}

bool SaveSchemeAsTemplate() {
  const std::optional<QString> name = Msg().InputQuery(text::kSaveCaption, text::kSavePrompt, {});
  // A cancelled dialog or a blank name stops here, before the file is read.
  if (!name || IsBlank(*name)) return false;
  TColorList list;
  // The load result is not checked: with no file yet, the list starts empty and the save creates
  // the file with this one entry.
  list.Load(TColorList::FilePath());
  if (!list.Add(*name, Scheme().Bytes())) {
    Msg().Error(text::kDuplicate);
    return false;
  }
  if (!list.Save(TColorList::FilePath())) {
    Msg().Error(text::kCannotSave);
    return false;
  }
  return true;
}

}  // namespace quillary
