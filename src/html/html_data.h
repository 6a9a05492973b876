// HTML report definitions: the object model the designer edits and the site
// generator follows, how definitions are copied, and the two files that keep
// them (html1.dat, the working definition; htmls1.dat, the named templates).
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "html/html_blocks.h"

namespace quillary {

// The objects that travel through the tagged-value stream. Reading stops at
// the first StreamError, which the file loaders catch; whatever was read
// before it stays in the object.
class THtmlStreamable {
 public:
  virtual ~THtmlStreamable() = default;
  virtual void ReadFrom(StreamReader& r) = 0;
  virtual void WriteTo(StreamWriter& w) const = 0;
};

// An owning list with the operations the designer needs. Item access out of
// range gives null; Delete out of range does nothing.
template <class T>
class THtmlOwningList {
 public:
  THtmlOwningList() = default;
  THtmlOwningList(const THtmlOwningList& other) { Assign(other); }
  THtmlOwningList& operator=(const THtmlOwningList& other) {
    Assign(other);
    return *this;
  }

  int Count() const { return int(items_.size()); }
  T* Item(int index) { return InRange(index) ? items_[size_t(index)].get() : nullptr; }
  const T* Item(int index) const {
    return InRange(index) ? items_[size_t(index)].get() : nullptr;
  }
  T& Add(std::unique_ptr<T> item) {
    items_.push_back(std::move(item));
    return *items_.back();
  }
  void Delete(int index) {
    if (InRange(index)) items_.erase(items_.begin() + index);
  }
  // Moves one item so that it ends at position `to`; out of range does nothing.
  void Move(int from, int to) {
    if (!InRange(from) || !InRange(to) || from == to) return;
    auto item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
  }
  void Clear() { items_.clear(); }
  // Deep copy: every item is recreated.
  void Assign(const THtmlOwningList& other) {
    if (&other == this) return;
    std::vector<std::unique_ptr<T>> copy;
    copy.reserve(other.items_.size());
    for (const auto& item : other.items_) copy.push_back(std::make_unique<T>(*item));
    items_ = std::move(copy);
  }
  bool operator==(const THtmlOwningList& other) const {
    if (items_.size() != other.items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
      if (!(*items_[i] == *other.items_[i])) return false;
    return true;
  }

 protected:
  bool InRange(int index) const { return index >= 0 && index < Count(); }
  std::vector<std::unique_ptr<T>> items_;
};

// One data field of the record pages: a block of 1060 bytes.
class TDataField : public TRawBlock<1060>, public THtmlStreamable {
 public:
  explicit TDataField(const QString& fieldName = QString());
  // Assign is a deep copy; the copy constructor does the same.
  void Assign(const TDataField& source) { bytes_ = source.bytes_; }
  void ReadFrom(StreamReader& r) override;
  void WriteTo(StreamWriter& w) const override;
  // The block once its first byte has been read by the list, which uses that
  // byte to find the end of the list.
  void ReadRest(uint8_t firstByte, StreamReader& r);
  bool operator==(const TDataField& other) const { return bytes_ == other.bytes_; }

  QString FieldName() const { return Text(0); }
  void SetFieldName(const QString& t) { SetText(0, t); }
  QString DisplayName() const { return Text(256); }
  void SetDisplayName(const QString& t) { SetText(256, t); }
  int32_t Width() const { return Int32(512); }  // 0 = the browser decides
  void SetWidth(int32_t v) { SetInt32(512, v); }
  TTextStyle LabelText() const { return FullTextStyle(516); }
  void SetLabelText(const TTextStyle& s) { SetFullTextStyle(516, s); }
  TTextStyle DataText() const { return FullTextStyle(784); }
  void SetDataText(const TTextStyle& s) { SetFullTextStyle(784, s); }
  int Decimals() const { return Byte(1050); }
  void SetDecimals(int v) { SetByte(1050, v); }
  bool CalculateTotal() const { return Flag(1051); }
  void SetCalculateTotal(bool on) { SetFlag(1051, on); }
  uint32_t LabelBackground() const { return Colour(1052); }
  void SetLabelBackground(uint32_t c) { SetColour(1052, c); }
  uint32_t DataBackground() const { return Colour(1056); }
  void SetDataBackground(uint32_t c) { SetColour(1056, c); }

 private:
  void CheckValues();
};

// The data fields in output order. In the file the list holds raw blocks, so
// its end is found by the block's first byte (a field name's length) being
// zero; a field with an empty name is therefore never written.
class TDataFields : public THtmlOwningList<TDataField> {
 public:
  TDataField& Add(const QString& fieldName) {
    return THtmlOwningList::Add(std::make_unique<TDataField>(fieldName));
  }
  using THtmlOwningList::Add;
  void ReadFrom(StreamReader& r);  // empties the list first
  void WriteTo(StreamWriter& w) const;
};

// A page header or page footer: a block of 1308 bytes and free text lines.
class THFData : public TRawBlock<1308>, public THtmlStreamable {
 public:
  enum Source { DefinedAttributes = 0, HtmlFile = 1 };
  enum PictureAlignment { Left = 0, Right = 1, AboveTitle = 2, BelowTitle = 3 };
  static constexpr int kTitleStyleDefault = 2;

  THFData();
  void Assign(const THFData& source) { *this = source; }
  void ReadFrom(StreamReader& r) override;
  void WriteTo(StreamWriter& w) const override;
  bool operator==(const THFData& other) const {
    return bytes_ == other.bytes_ && Text == other.Text;
  }

  int SourceKind() const { return Byte(0); }
  void SetSourceKind(int v) { SetChoice(0, v, HtmlFile, DefinedAttributes); }
  QString HtmlFileName() const { return TRawBlock::Text(1); }
  void SetHtmlFileName(const QString& t) { SetText(1, t); }
  QString Title() const { return TRawBlock::Text(257); }
  void SetTitle(const QString& t) { SetText(257, t); }
  TTextStyle TitleText() const { return FullTextStyle(516); }
  void SetTitleText(const TTextStyle& s) { SetFullTextStyle(516, s, kTitleStyleDefault); }
  QString PictureFile() const { return TRawBlock::Text(782); }
  void SetPictureFile(const QString& t) { SetText(782, t); }
  int Alignment() const { return Byte(1038); }
  void SetAlignment(int v) { SetChoice(1038, v, BelowTitle, Left); }
  TTextStyle BodyText() const { return FullTextStyle(1040); }
  void SetBodyText(const TTextStyle& s) { SetFullTextStyle(1040, s); }

  QStringList Text;  // free text below the title, may hold HTML tags
};

class THtmlMenuItem : public THtmlStreamable {
 public:
  THtmlMenuItem();
  void Assign(const THtmlMenuItem& source) { *this = source; }
  void ReadFrom(StreamReader& r) override;
  void WriteTo(StreamWriter& w) const override;
  bool operator==(const THtmlMenuItem& o) const {
    return text_ == o.text_ && hint_ == o.hint_ && link_ == o.link_ &&
           picture_ == o.picture_ && showText_ == o.showText_;
  }

  QString Text() const { return text_; }
  void SetText(const QString& t) { text_ = HtmlShortString(t); }
  QString Hint() const { return hint_; }  // the picture's alternative text
  void SetHint(const QString& t) { hint_ = HtmlShortString(t); }
  QString Link() const { return link_; }
  void SetLink(const QString& t) { link_ = HtmlShortString(t); }
  QString PictureFile() const { return picture_; }
  void SetPictureFile(const QString& t) { picture_ = HtmlShortString(t); }
  bool ShowText() const { return showText_; }
  void SetShowText(bool on) { showText_ = on; }

 private:
  QString text_, hint_, link_, picture_;
  bool showText_ = true;
};

// A page menu: its items and one text style (no centering). A new menu is
// all zero.
class THtmlMenu : public THtmlOwningList<THtmlMenuItem>, public THtmlStreamable {
 public:
  THtmlMenuItem& Add() { return THtmlOwningList::Add(std::make_unique<THtmlMenuItem>()); }
  using THtmlOwningList::Add;
  void Assign(const THtmlMenu& source);
  void ReadFrom(StreamReader& r) override;  // empties the menu first
  void WriteTo(StreamWriter& w) const override;
  bool operator==(const THtmlMenu& other) const {
    return style_ == other.style_ && THtmlOwningList::operator==(other);
  }

  TTextStyle TextStyle() const { return style_; }
  void SetTextStyle(const TTextStyle& s);

 private:
  TTextStyle style_;
};

// What the generator keeps per page level during one run; never stored and
// never copied.
struct TPageWork {
  QStringList templateLines;      // the template page being read
  int templateLine = 0;           // next line of it
  bool attributesFromTemplate = false;
  int groupColumn = 0;            // running column of the group index
};

// The settings of one page level.
class TPageData : public THtmlStreamable {
 public:
  enum IncludePart { IncludeAttributes = 0, IncludeHeader = 1, IncludeBody = 2, IncludeFooter = 3 };

  TPageData() = default;
  TPageData(const TPageData& other) { Assign(other); }
  TPageData& operator=(const TPageData& other) {
    Assign(other);
    return *this;
  }
  // Copies every stored member; the working state stays as it was.
  void Assign(const TPageData& source);
  void ReadFrom(StreamReader& r) override;
  void WriteTo(StreamWriter& w) const override;
  bool operator==(const TPageData& other) const;  // stored members only

  TPageAttributes& Attributes() { return attributes_; }
  const TPageAttributes& Attributes() const { return attributes_; }
  TGroupPageBody& GroupBody() { return groupBody_; }
  const TGroupPageBody& GroupBody() const { return groupBody_; }
  bool Include(int part) const { return include_.at(size_t(part)); }
  void SetInclude(int part, bool on) { include_.at(size_t(part)) = on; }
  THFData& Header() { return header_; }
  const THFData& Header() const { return header_; }
  THFData& Footer() { return footer_; }
  const THFData& Footer() const { return footer_; }
  THtmlMenu& VerticalMenu() { return vertical_; }
  const THtmlMenu& VerticalMenu() const { return vertical_; }
  THtmlMenu& HorizontalMenu() { return horizontal_; }
  const THtmlMenu& HorizontalMenu() const { return horizontal_; }
  // Empty: the page is generated whole; otherwise the page the output is
  // inserted into.
  QString TemplatePage() const { return templatePage_; }
  void SetTemplatePage(const QString& t) { templatePage_ = HtmlShortString(t); }

  QStringList Keywords;     // META keywords, one per line
  QStringList Description;  // META description
  TPageWork Work;

 private:
  TPageAttributes attributes_;
  TGroupPageBody groupBody_;
  std::array<bool, 4> include_{true, true, true, true};
  THFData header_, footer_;
  THtmlMenu vertical_, horizontal_;
  QString templatePage_;
};

// One HTML report definition: the working definition or a named template.
class THtmlData : public THtmlStreamable {
 public:
  enum ImageFormat { ConvertToGif = 0, ConvertToJpeg = 1 };
  enum ImageFiles { GenerateImages = 0, NoImages = 1 };
  enum ReportType { OneLevel = 0, TwoLevels = 1, ThreeLevels = 2 };

  explicit THtmlData(const QString& name = QString());
  THtmlData(const THtmlData& other) { Assign(other); }
  THtmlData& operator=(const THtmlData& other) {
    Assign(other);
    return *this;
  }
  void Assign(const THtmlData& source);  // deep copy
  void ReadFrom(StreamReader& r) override;
  void WriteTo(StreamWriter& w) const override;
  bool operator==(const THtmlData& other) const;

  // The whole file: signature, version, definition. Load returns true only
  // when the signature matched and the definition was read whole; a stream
  // error keeps what was read, a wrong signature changes nothing.
  bool LoadFrom(StreamReader& r);
  void SaveTo(StreamWriter& w) const;
  // Without a name, html1.dat in SettingsDir. Save throws StreamError and
  // leaves the old file when the file cannot be written.
  bool LoadFromFile(const QString& fileName = QString());
  void SaveToFile(const QString& fileName = QString()) const;

  QString Name() const { return name_; }
  void SetName(const QString& t) { name_ = HtmlShortString(t); }
  // Empty means DefaultReportDir().
  QString ReportDir() const { return reportDir_; }
  void SetReportDir(const QString& t) { reportDir_ = HtmlShortString(t); }
  int ImageFormat() const { return imageFormat_; }
  void SetImageFormat(int v) { imageFormat_ = HtmlChoice(v, ConvertToJpeg, ConvertToGif); }
  int ImageFiles() const { return imageFiles_; }
  void SetImageFiles(int v) { imageFiles_ = HtmlChoice(v, NoImages, GenerateImages); }
  int ReportType() const { return reportType_; }
  void SetReportType(int v) { reportType_ = HtmlChoice(v, ThreeLevels, OneLevel); }
  // Positions in the designer's group-by choices; 0 = "NONE".
  int GroupBy1() const { return groupBy1_; }
  void SetGroupBy1(int v) { groupBy1_ = HtmlChoice(v, 255, 0); }
  int GroupBy2() const { return groupBy2_; }
  void SetGroupBy2(int v) { groupBy2_ = HtmlChoice(v, 255, 0); }
  // File-name prefixes; a null character means no prefix.
  QChar ImageLetter() const { return imageLetter_; }
  void SetImageLetter(QChar c) { imageLetter_ = HtmlPrefixLetter(c, u'a'); }
  QChar Level2Letter() const { return level2Letter_; }
  void SetLevel2Letter(QChar c) { level2Letter_ = HtmlPrefixLetter(c, u'a'); }
  QChar Level3Letter() const { return level3Letter_; }
  void SetLevel3Letter(QChar c) { level3Letter_ = HtmlPrefixLetter(c, u'b'); }

  TStyleBlock& Style() { return style_; }
  const TStyleBlock& Style() const { return style_; }
  TPageData& MainPage() { return pages_[0]; }
  const TPageData& MainPage() const { return pages_[0]; }
  TPageData& Level2Page() { return pages_[1]; }
  const TPageData& Level2Page() const { return pages_[1]; }
  TPageData& Level3Page() { return pages_[2]; }
  const TPageData& Level3Page() const { return pages_[2]; }
  TPageData& Page(int level) { return pages_.at(size_t(level - 1)); }  // 1..3
  const TPageData& Page(int level) const { return pages_.at(size_t(level - 1)); }
  TDataFields& DataFields() { return dataFields_; }
  const TDataFields& DataFields() const { return dataFields_; }

  QStringList Description;  // template description; emptied on load into the working one
  QStringList LinkFields;   // entry i is shown as a link to the value of LinkTargets[i]
  QStringList LinkTargets;

 private:
  QString name_, reportDir_;
  int imageFormat_ = ConvertToGif;
  int imageFiles_ = GenerateImages;
  QChar imageLetter_ = u'a';
  int reportType_ = OneLevel;
  int groupBy1_ = 0, groupBy2_ = 0;
  QChar level2Letter_ = u'a';
  QChar level3Letter_ = u'b';
  TStyleBlock style_;
  std::array<TPageData, 3> pages_;
  TDataFields dataFields_;
};

// The named definitions, shown as templates in the designer.
class THtmlList : public THtmlOwningList<THtmlData> {
 public:
  static constexpr int kNotFound = -1;

  // Empties the list first, then reads; the result is as THtmlData's.
  bool LoadFrom(StreamReader& r);
  void SaveTo(StreamWriter& w) const;
  // Without a name, htmls1.dat in SettingsDir. Written only when the caller
  // asks (the template dialog's OK).
  bool LoadFromFile(const QString& fileName = QString());
  void SaveToFile(const QString& fileName = QString()) const;

  int Find(const QString& name) const;  // ignoring case
  // Replaces a template of that name (in any case) or adds one; the new copy
  // of the working definition goes to the end with the name and description.
  THtmlData& SaveTemplate(const THtmlData& working, const QString& name,
                          const QStringList& description);
  // The working definition becomes a copy of the template with its
  // description emptied; false when the index is out of range.
  bool LoadTemplate(int index, THtmlData& working) const;
};

// Where the pages go when the definition names no directory.
QString DefaultReportDir();

// One running total of a numeric field (80-bit extended precision where the
// platform has it).
struct TMyTotal {
  long double Total = 0;
  void Add(long double value) { Total += value; }
  void Clear() { Total = 0; }
};

}  // namespace quillary
