/*
 * Reads and writes report definitions in a binary stream, keeps the list of saved templates, and
 * holds the one current report. Each entry in a definition's field list packs two halves. The low
 * half is a 16-bit field code, raised by kInLineOffset for in-line entries, and the high half is a
 * width. ReadData falls back on out-of-range options and drops fields outside the user fields, and
 * WriteData writes the same layout back. TReportList reads a whole file of definitions between a
 * begin byte and an end byte. The current report is loaded from and saved to its own file.
 */
#include "printing/report_rec.h"

#include <QFile>
#include <algorithm>

#include "platform/files/case_path.h"
#include "shell/options.h"
#include "shell/tagged_stream.h"
#include "shell/text_helpers.h"

namespace quillary::printing {

namespace {

constexpr uint8_t kListBegin = 1;
constexpr uint8_t kListEnd = 0;
// Every 16-bit value of an entry is stored 20 higher.
constexpr int kEntryBias = 20;

QString ReadShort(StreamReader& r) {
  const uint8_t n = r.ReadRawUInt8();
  return QString::fromUtf8(r.ReadRaw(n));
}

void WriteShort(StreamWriter& w, const QString& s) {
  // A short string has a one-byte length, so its UTF-8 is cut to 255 bytes.
  const QByteArray bytes = Utf8Cut(s, 255);
  w.WriteRawUInt8(uint8_t(bytes.size()));
  w.WriteRaw(bytes);
}

// A radio value outside its items takes the item the definition starts with.
int32_t Radio(int32_t v, int32_t items, int32_t fallback) { return v >= 0 && v < items ? v : fallback; }

// The file found in any letter case, as the stream reader finds it; a file
// that cannot be read is a StreamError.
QByteArray FileBytes(const QString& path) {
  // Files over 16 MiB are refused before any reading.
  constexpr qint64 kMaxFile = 16 * 1024 * 1024;
  QFile file(QString::fromStdString(files::FindCaseInsensitive(path.toStdString()).string()));
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFile) throw StreamError("cannot read report file");
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError) throw StreamError("cannot read report file");
  return data;
}

uint32_t MakeEntry(int low, int width) {
  // The width is capped at kMaxEntryWidth, so it fits the high half.
  return uint32_t(uint16_t(low)) | (uint32_t(uint16_t(std::clamp(width, 0, kMaxEntryWidth))) << 16);
}

}  // namespace

void TReportRec::AddEntry(int field, int width) { entries_.push_back(MakeEntry(field, width)); }

int TReportRec::EntryField(int i) const {
  const int low = int(entries_.at(size_t(i)) & 0xFFFF);
  // A low half at or above kInLineOffset marks an in-line entry, and the offset is taken off to
  // give the field.
  return low >= kInLineOffset ? low - kInLineOffset : low;
}

int TReportRec::EntryWidth(int i) const { return int(entries_.at(size_t(i)) >> 16); }

bool TReportRec::EntryInLine(int i) const { return int(entries_.at(size_t(i)) & 0xFFFF) >= kInLineOffset; }

void TReportRec::SetEntryInLine(int i, bool inLine) {
  if (EntryInLine(i) == inLine) return;
  uint32_t& e = entries_.at(size_t(i));
  // Adds or removes the offset in the low half only; the width half is kept.
  const int low = int(e & 0xFFFF) + (inLine ? kInLineOffset : -kInLineOffset);
  e = (e & 0xFFFF0000u) | uint32_t(uint16_t(low));
}

void TReportRec::ReadData(StreamReader& r) {
  entries_.clear();
  Name = ReadShort(r);
  // Two-item radio options fall back to 0 when out of range.
  FieldNames = Radio(r.ReadRawInt32(), 2, 0);
  Layout = Radio(r.ReadRawInt32(), 2, 0);
  Grid = Radio(r.ReadRawInt32(), 2, 0);
  Totals = Radio(r.ReadRawInt32(), 2, 0);
  Reserved = ReadShort(r);
  FontName = ReadShort(r);
  FontStyle = r.ReadRawUInt8();
  const int32_t size = r.ReadRawInt32();
  // A size below 1 becomes 10.
  FontSize = size >= 1 ? size : 10;
  LeftMargin = ReadShort(r);
  RightMargin = ReadShort(r);
  TopMargin = ReadShort(r);
  BottomMargin = ReadShort(r);
  PageHeight = ReadShort(r);
  PageWidth = ReadShort(r);
  PaperSize = Radio(r.ReadRawInt32(), 5, 0);
  Orientation = Radio(r.ReadRawInt32(), 2, 0);
  Title = ReadShort(r);
  TitleOption = Radio(r.ReadRawInt32(), 2, 0);
  // PageNumbers falls back to 2, the footer line.
  PageNumbers = Radio(r.ReadRawInt32(), 3, 2);
  const uint8_t units = r.ReadRawUInt8();
  // Units is either 0 or 1; anything else becomes 0.
  Units = units <= 1 ? units : 0;
  const uint32_t color = uint32_t(r.ReadRawInt32());
  // Only 0x00BBGGRR is a colour; anything with a top byte is read as black.
  FontColor = (color & 0xFF000000u) ? 0 : color;
  if (r.ReadRawUInt8() != kListBegin) throw StreamError("report field list expected");
  while (true) {
    // One byte is read first, since it is either the end marker or the low byte of the next field
    // code.
    const QByteArray next = r.ReadRaw(1);
    if (uint8_t(next[0]) == kListEnd) break;
    // Example: bytes 22 and 0, then a width of 120, give field code 2 and width 100 once the bias
    // of 20 is taken off.
    const int low = (uint8_t(next[0]) | (r.ReadRawUInt8() << 8)) - kEntryBias;
    const int width = int(uint16_t(r.ReadRawInt16())) - kEntryBias;
    const int field = low >= kInLineOffset ? low - kInLineOffset : low;
    // A field outside the 17 would index past the label list.
    if (low < 0 || field < 0 || field >= kUserFields) continue;
    // Negative widths become 0.
    entries_.push_back(MakeEntry(low, std::max(width, 0)));
  }
}

void TReportRec::WriteData(StreamWriter& w) const {
  WriteShort(w, Name);
  for (int32_t v : {FieldNames, Layout, Grid, Totals}) w.WriteRawInt32(v);
  WriteShort(w, Reserved);
  WriteShort(w, FontName);
  w.WriteRawUInt8(FontStyle);
  w.WriteRawInt32(FontSize);
  for (const QString* s : {&LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &PageHeight, &PageWidth})
    WriteShort(w, *s);
  w.WriteRawInt32(PaperSize);
  w.WriteRawInt32(Orientation);
  WriteShort(w, Title);
  w.WriteRawInt32(TitleOption);
  w.WriteRawInt32(PageNumbers);
  w.WriteRawUInt8(Units);
  w.WriteRawInt32(int32_t(FontColor));
  w.WriteRawUInt8(kListBegin);
  for (uint32_t e : entries_) {
    // Widths are capped where they are made, so neither value wraps here.
    w.WriteRawInt16(int16_t(uint16_t((e & 0xFFFF) + kEntryBias)));
    // Each entry is written as two 16-bit values, the field code and then the width, each raised
    // by the bias.
    w.WriteRawInt16(int16_t(uint16_t(std::min<uint32_t>(e >> 16, kMaxEntryWidth) + kEntryBias)));
  }
  w.WriteRawUInt8(kListEnd);
}

// ------------------------------------------------------------ TReportList

void TReportList::Load(const QString& path) {
  items_.clear();
  try {
    // The whole file, so the byte after each definition can be looked at
    // before deciding whether another one follows.
    const QByteArray data = FileBytes(path);
    StreamReader r(data);
    // A file that does not start with the list byte gives an empty list.
    if (r.ReadRawUInt8() != kListBegin) return;
    // The loop stops at the end byte or the end of data. A definition broken mid-way throws and
    // leaves the loop.
    while (r.Position() < data.size() && uint8_t(data[r.Position()]) != kListEnd) {
      auto rec = std::make_unique<TReportRec>();
      rec->ReadData(r);
      items_.push_back(std::move(rec));
    }
  } catch (const StreamError&) {
    // The templates read whole so far stay.
  }
}

bool TReportList::Save(const QString& path) const {
  StreamWriter w;
  w.WriteRawUInt8(kListBegin);
  for (const auto& rec : items_) rec->WriteData(w);
  w.WriteRawUInt8(kListEnd);
  try {
    w.SaveToFile(path);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

int TReportList::Find(const QString& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->Name == name) return int(i);
  return -1;
}

void TReportList::Delete(int index) {
  // Indexes out of range are ignored.
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

// -------------------------------------------------------- current report

TReportRec& CurrentReport() {
  // One definition is shared by every caller and created on first use.
  static TReportRec current;
  return current;
}

QString RepDatPath() { return Opt().SettingsFile("rep.dat"); }
QString ReportDatPath() { return Opt().SettingsFile("report.dat"); }

void LoadCurrentReport(const QString& path) {
  TReportRec& rec = CurrentReport();
  // A missing file never reaches ReadData, so clearing here is what leaves it with an empty field
  // list.
  rec.ClearEntries();
  try {
    StreamReader r = StreamReader::FromFile(path);
    rec.ReadData(r);
  } catch (const StreamError&) {
    // Missing or damaged: what was read stays.
  }
}

bool SaveCurrentReport(const QString& path) {
  StreamWriter w;
  CurrentReport().WriteData(w);
  try {
    w.SaveToFile(path);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

}  // namespace quillary::printing
