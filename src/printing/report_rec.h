// One report definition (TReportRec) with its field list and its serialised
// form, the list of named definitions kept in report.dat (TReportList), and
// the current definition of the run with its file rep.dat.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace quillary {
class StreamReader;
class StreamWriter;
}  // namespace quillary

namespace quillary::printing {

// Widest column a 16-bit entry can hold once 20 is added on writing.
inline constexpr int kMaxEntryWidth = 65515;
inline constexpr int kInLineOffset = 100;
inline constexpr int kUserFields = 17;

class TReportRec {
 public:
  TReportRec() = default;
  virtual ~TReportRec() = default;
  TReportRec(const TReportRec&) = default;
  TReportRec& operator=(const TReportRec&) = default;

  // Reads the body written by WriteData. The field list is cleared first and
  // every value is taken as soon as it is read, so a stream that breaks off
  // (StreamError) leaves what came before the break.
  virtual void ReadData(StreamReader& r);
  virtual void WriteData(StreamWriter& w) const;
  // Every field, the field list included.
  void Assign(const TReportRec& other) { *this = other; }

  // ---- field list: low word field number (+100 in-line), high word width
  void AddEntry(int field, int width);
  int EntryCount() const { return int(entries_.size()); }
  int EntryField(int i) const;
  int EntryWidth(int i) const;
  bool EntryInLine(int i) const;
  void SetEntryInLine(int i, bool inLine);
  void ClearEntries() { entries_.clear(); }
  uint32_t RawEntry(int i) const { return entries_.at(size_t(i)); }

  QString Name;
  int32_t FieldNames = 0;  // LabelsRG
  int32_t Layout = 0;      // LayoutRG
  int32_t Grid = 0;        // GridRG
  int32_t Totals = 0;      // TotalRG
  QString Reserved = "20";
  QString FontName = "Arial";
  uint8_t FontStyle = 0;  // bold 1, italic 2, underline 4, strike-out 8
  int32_t FontSize = 10;
  QString LeftMargin = "1";
  QString RightMargin = "1";
  QString TopMargin = "1";
  QString BottomMargin = "1";
  QString PageHeight = "8.5";
  QString PageWidth = "11";
  int32_t PaperSize = 0;    // SizeRG
  int32_t Orientation = 0;  // OrientationRG
  QString Title;
  int32_t TitleOption = 0;  // TitleRG
  int32_t PageNumbers = 2;  // PageNumRG
  uint8_t Units = 0;        // 0 inches, 1 centimetres
  uint32_t FontColor = 0;   // 0x00BBGGRR

 private:
  std::vector<uint32_t> entries_;
};

// Paper items of SizeRG.
enum Paper { kLetter = 0, kLegal = 1, kA4 = 2, kEnvelope10 = 3, kCustom = 4 };

// The named definitions of report.dat, in file order.
class TReportList {
 public:
  // Reads path; a missing or damaged file keeps the templates read whole
  // before the damage.
  void Load(const QString& path);
  // Replaces the file whole; false when it could not be written.
  bool Save(const QString& path) const;
  int Find(const QString& name) const;  // exact comparison; -1 when none
  void Delete(int index);
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  TReportRec& At(int index) { return *items_.at(size_t(index)); }
  const TReportRec& At(int index) const { return *items_.at(size_t(index)); }
  void Append(const TReportRec& rec) { items_.push_back(std::make_unique<TReportRec>(rec)); }

 private:
  std::vector<std::unique_ptr<TReportRec>> items_;
};

// The definition every report of the run starts from.
TReportRec& CurrentReport();
QString RepDatPath();     // SettingsDir/rep.dat
QString ReportDatPath();  // SettingsDir/report.dat
// Over the current definition: a missing or damaged file keeps what was read,
// with no message.
void LoadCurrentReport(const QString& path = RepDatPath());
bool SaveCurrentReport(const QString& path = RepDatPath());

}  // namespace quillary::printing
