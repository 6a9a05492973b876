/*
 * Moves HTML report definitions to and from the tagged stream and copies them, both for the
 * working definition and for the list of named templates. A file starts with a signature and a
 * version byte; each member's ReadFrom then consumes exactly what its WriteTo produced, in the
 * same order, so the two sides have to be changed together. Fixed blocks go out byte for byte,
 * while variable parts use the stream's strings and list brackets. LoadFrom catches StreamError
 * and reports false.
 */
#include "html/html_data.h"

#include "shell/tagged_stream.h"

namespace quillary {
namespace {

// Written as a length byte and its characters, without a value tag.
constexpr char kSignatureBytes[] = "\x06@x9*3^";
constexpr uint8_t kVersion = 1;

// Seven bytes: the first is the length of the six that follow.
QByteArray Signature() { return QByteArray(kSignatureBytes, 7); }

void WriteHeader(StreamWriter& w) {
  w.WriteRaw(Signature());
  w.WriteRawUInt8(kVersion);
}

// False on a signature mismatch; the version byte is read and ignored.
bool ReadHeader(StreamReader& r) {
  // Any difference in these seven bytes rejects the file before any member of the definition is
  // touched.
  if (r.ReadRaw(7) != Signature()) return false;
  r.ReadRawUInt8();
  return true;
}

void WriteStringList(StreamWriter& w, const QStringList& lines) {
  w.WriteListBegin();
  for (const QString& line : lines) w.WriteString(line);
  w.WriteListEnd();
}

void ReadStringList(StreamReader& r, QStringList& lines) {
  // The list is emptied first, so a stream with no lines leaves it empty.
  lines.clear();
  r.ReadListBegin();
  while (!r.EndOfList()) lines << r.ReadString();
  r.ReadListEnd();
}

// Any non-zero byte counts as true; writers always store 0 or 1.
bool ReadFlag(StreamReader& r) { return r.ReadRawUInt8() != 0; }

// Only the low byte is kept; the setters keep prefix letters to a..z or zero, and those fit in one
// byte.
void WriteLetter(StreamWriter& w, QChar c) { w.WriteRawUInt8(uint8_t(c.unicode())); }

}  // namespace

// ---------------------------------------------------------------- data fields

TDataField::TDataField(const QString& fieldName) {
  // The display name starts as the field name itself, and two decimals are shown by default.
  SetFieldName(fieldName);
  SetDisplayName(fieldName);
  SetDecimals(2);
  SetLabelBackground(kHtmlSilver);
  SetDataBackground(kHtmlSilver);
}

void TDataField::CheckValues() {
  // Label style occupies 516..781 and data style 784..1049, with padding between them. The
  // decimals byte at 1050 is left as read.
  CheckFullTextStyle(516);
  ZeroPadding(782, 2);
  CheckFullTextStyle(784);
  CheckFlag(1051);
}

void TDataField::ReadFrom(StreamReader& r) {
  ReadBlock(r);
  CheckValues();
}

void TDataField::ReadRest(uint8_t firstByte, StreamReader& r) {
  // Puts the byte already taken by the list back at the front. For example, 5 for a five-byte
  // field name is followed by the other 1059 bytes.
  LoadBytes(QByteArray(1, char(firstByte)) + r.ReadRaw(kSize - 1));
  CheckValues();
}

void TDataField::WriteTo(StreamWriter& w) const { WriteBlock(w); }

void TDataFields::ReadFrom(StreamReader& r) {
  Clear();
  r.ReadListBegin();
  // The blocks carry no tag: the first byte is the field name's length, and
  // a zero there is the end-of-list tag.
  for (;;) {
    // No ReadListEnd follows the loop, because reading this byte has already consumed the end tag.
    const uint8_t first = r.ReadRawUInt8();
    if (first == uint8_t(StreamTag::EndOfList)) break;
    auto field = std::make_unique<TDataField>();
    field->ReadRest(first, r);
    Add(std::move(field));
  }
}

void TDataFields::WriteTo(StreamWriter& w) const {
  w.WriteListBegin();
  for (const auto& field : items_)
    if (!field->FieldName().isEmpty()) field->WriteTo(w);
  w.WriteListEnd();
}

// ---------------------------------------------------------------- header, footer

THFData::THFData() { SetByte(520, kTitleStyleDefault); }

// Block offsets: source 0, HTML file name 1..256, title 257..512, title style from 516, picture
// 782..1037, alignment 1038, body style from 1040. The title's style byte sits at 516+4, which is
// why the constructor presets byte 520 and the check below uses the same default. The free text
// lines follow the block as a list.
void THFData::ReadFrom(StreamReader& r) {
  ReadBlock(r);
  CheckChoice(0, HtmlFile, DefinedAttributes);
  ZeroPadding(513, 3);
  CheckFullTextStyle(516, kTitleStyleDefault);
  CheckChoice(1038, BelowTitle, Left);
  ZeroPadding(1039, 1);
  CheckFullTextStyle(1040);
  ZeroPadding(1306, 2);
  ReadStringList(r, Text);
}

void THFData::WriteTo(StreamWriter& w) const {
  WriteBlock(w);
  WriteStringList(w, Text);
}

// ---------------------------------------------------------------- menus

THtmlMenuItem::THtmlMenuItem() : text_("Menu Item") {}

void THtmlMenuItem::ReadFrom(StreamReader& r) {
  // The setters cut each string to 255 bytes of UTF-8, so an overlong string in the file is
  // shortened on load.
  SetText(r.ReadString());
  SetHint(r.ReadString());
  SetLink(r.ReadString());
  SetPictureFile(r.ReadString());
  showText_ = ReadFlag(r);
}

void THtmlMenuItem::WriteTo(StreamWriter& w) const {
  w.WriteString(text_);
  w.WriteString(hint_);
  w.WriteString(link_);
  w.WriteString(picture_);
  w.WriteRawUInt8(showText_ ? 1 : 0);
}

void THtmlMenu::Assign(const THtmlMenu& source) {
  THtmlOwningList::Assign(source);
  style_ = source.style_;
}

void THtmlMenu::SetTextStyle(const TTextStyle& s) {
  style_ = s;
  // Centering is always cleared, so two menus differing only in centering compare equal and the
  // file never needs that flag.
  style_.Style = HtmlChoice(s.Style, kHtmlMaxStyle, 0);
  style_.FontSize = HtmlChoice(s.FontSize, kHtmlMaxFontSize, 0);
  style_.FontName = HtmlShortString(s.FontName);
  style_.Centered = false;
}

void THtmlMenu::ReadFrom(StreamReader& r) {
  Clear();
  TTextStyle s;
  // The style is stored field by field rather than as a block, with no centered flag, then passed
  // through SetTextStyle for clamping.
  s.Colour = uint32_t(r.ReadRawInt32());
  s.Style = r.ReadRawUInt8();
  s.FontSize = r.ReadRawUInt8();
  s.FontName = r.ReadString();
  s.Bold = ReadFlag(r);
  s.Italic = ReadFlag(r);
  s.Underlined = ReadFlag(r);
  SetTextStyle(s);
  r.ReadListBegin();
  while (!r.EndOfList()) {
    auto item = std::make_unique<THtmlMenuItem>();
    item->ReadFrom(r);
    Add(std::move(item));
  }
  r.ReadListEnd();
}

void THtmlMenu::WriteTo(StreamWriter& w) const {
  w.WriteRawInt32(int32_t(style_.Colour));
  w.WriteRawUInt8(uint8_t(style_.Style));
  w.WriteRawUInt8(uint8_t(style_.FontSize));
  w.WriteString(style_.FontName);
  w.WriteRawUInt8(style_.Bold ? 1 : 0);
  w.WriteRawUInt8(style_.Italic ? 1 : 0);
  w.WriteRawUInt8(style_.Underlined ? 1 : 0);
  w.WriteListBegin();
  for (const auto& item : items_) item->WriteTo(w);
  w.WriteListEnd();
}

// ---------------------------------------------------------------- pages

void TPageData::Assign(const TPageData& source) {
  // Work is not copied, so a page keeps its own generator state.
  if (&source == this) return;
  attributes_ = source.attributes_;
  groupBody_ = source.groupBody_;
  include_ = source.include_;
  header_.Assign(source.header_);
  footer_.Assign(source.footer_);
  vertical_.Assign(source.vertical_);
  horizontal_.Assign(source.horizontal_);
  Keywords = source.Keywords;
  Description = source.Description;
  templatePage_ = source.templatePage_;
}

bool TPageData::operator==(const TPageData& o) const {
  return attributes_ == o.attributes_ && groupBody_ == o.groupBody_ && include_ == o.include_ &&
         header_ == o.header_ && footer_ == o.footer_ && vertical_ == o.vertical_ &&
         horizontal_ == o.horizontal_ && Keywords == o.Keywords &&
         Description == o.Description && templatePage_ == o.templatePage_;
}

void TPageData::ReadFrom(StreamReader& r) {
  // Order on file: two blocks, four include flags, header, footer, vertical then horizontal menu,
  // keywords, description, template page.
  attributes_.ReadFrom(r);
  groupBody_.ReadFrom(r);
  for (bool& flag : include_) flag = ReadFlag(r);
  header_.ReadFrom(r);
  footer_.ReadFrom(r);
  vertical_.ReadFrom(r);
  horizontal_.ReadFrom(r);
  ReadStringList(r, Keywords);
  ReadStringList(r, Description);
  SetTemplatePage(r.ReadString());
}

void TPageData::WriteTo(StreamWriter& w) const {
  attributes_.WriteTo(w);
  groupBody_.WriteTo(w);
  for (bool flag : include_) w.WriteRawUInt8(flag ? 1 : 0);
  header_.WriteTo(w);
  footer_.WriteTo(w);
  vertical_.WriteTo(w);
  horizontal_.WriteTo(w);
  WriteStringList(w, Keywords);
  WriteStringList(w, Description);
  w.WriteString(templatePage_);
}

// ---------------------------------------------------------------- definitions

THtmlData::THtmlData(const QString& name) { SetName(name); }

void THtmlData::Assign(const THtmlData& s) {
  if (&s == this) return;
  name_ = s.name_;
  reportDir_ = s.reportDir_;
  imageFormat_ = s.imageFormat_;
  imageFiles_ = s.imageFiles_;
  imageLetter_ = s.imageLetter_;
  reportType_ = s.reportType_;
  groupBy1_ = s.groupBy1_;
  groupBy2_ = s.groupBy2_;
  level2Letter_ = s.level2Letter_;
  level3Letter_ = s.level3Letter_;
  style_ = s.style_;
  // Pages are assigned one by one, so each target page keeps its Work.
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i].Assign(s.pages_[i]);
  dataFields_.Assign(s.dataFields_);
  Description = s.Description;
  LinkFields = s.LinkFields;
  LinkTargets = s.LinkTargets;
}

bool THtmlData::operator==(const THtmlData& o) const {
  return name_ == o.name_ && reportDir_ == o.reportDir_ && imageFormat_ == o.imageFormat_ &&
         imageFiles_ == o.imageFiles_ && imageLetter_ == o.imageLetter_ &&
         reportType_ == o.reportType_ && groupBy1_ == o.groupBy1_ && groupBy2_ == o.groupBy2_ &&
         level2Letter_ == o.level2Letter_ && level3Letter_ == o.level3Letter_ &&
         style_ == o.style_ && pages_ == o.pages_ && dataFields_ == o.dataFields_ &&
         Description == o.Description && LinkFields == o.LinkFields &&
         LinkTargets == o.LinkTargets;
}

void THtmlData::ReadFrom(StreamReader& r) {
  // Every value passes through its setter. A stored image format of 7, for example, becomes
  // ConvertToGif, and a letter outside a..z becomes the member's fallback.
  SetName(r.ReadString());
  SetReportDir(r.ReadString());
  SetImageFormat(r.ReadRawUInt8());
  SetImageFiles(r.ReadRawUInt8());
  SetImageLetter(QChar(char16_t(r.ReadRawUInt8())));
  SetReportType(r.ReadRawUInt8());
  SetGroupBy1(r.ReadRawUInt8());
  SetGroupBy2(r.ReadRawUInt8());
  SetLevel2Letter(QChar(char16_t(r.ReadRawUInt8())));
  SetLevel3Letter(QChar(char16_t(r.ReadRawUInt8())));
  style_.ReadFrom(r);
  for (TPageData& page : pages_) page.ReadFrom(r);
  dataFields_.ReadFrom(r);
  // Description is read last, after the link lists, matching WriteTo.
  ReadStringList(r, LinkFields);
  ReadStringList(r, LinkTargets);
  ReadStringList(r, Description);
}

void THtmlData::WriteTo(StreamWriter& w) const {
  w.WriteString(name_);
  w.WriteString(reportDir_);
  w.WriteRawUInt8(uint8_t(imageFormat_));
  w.WriteRawUInt8(uint8_t(imageFiles_));
  WriteLetter(w, imageLetter_);
  w.WriteRawUInt8(uint8_t(reportType_));
  w.WriteRawUInt8(uint8_t(groupBy1_));
  w.WriteRawUInt8(uint8_t(groupBy2_));
  WriteLetter(w, level2Letter_);
  WriteLetter(w, level3Letter_);
  style_.WriteTo(w);
  for (const TPageData& page : pages_) page.WriteTo(w);
  dataFields_.WriteTo(w);
  WriteStringList(w, LinkFields);
  WriteStringList(w, LinkTargets);
  WriteStringList(w, Description);
}

bool THtmlData::LoadFrom(StreamReader& r) {
  try {
    // A signature mismatch returns before ReadFrom, so nothing is changed; a StreamError later
    // leaves the members read so far.
    if (!ReadHeader(r)) return false;
    ReadFrom(r);
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

void THtmlData::SaveTo(StreamWriter& w) const {
  WriteHeader(w);
  WriteTo(w);
}

// ---------------------------------------------------------------- template list

bool THtmlList::LoadFrom(StreamReader& r) {
  // Emptied even when the header turns out wrong, so a failed load leaves only the templates read
  // whole before the error.
  Clear();
  try {
    if (!ReadHeader(r)) return false;
    r.ReadListBegin();
    while (!r.EndOfList()) {
      // A template joins the list only when read whole.
      auto data = std::make_unique<THtmlData>();
      data->ReadFrom(r);
      Add(std::move(data));
    }
    r.ReadListEnd();
    return true;
  } catch (const StreamError&) {
    return false;
  }
}

void THtmlList::SaveTo(StreamWriter& w) const {
  WriteHeader(w);
  w.WriteListBegin();
  for (const auto& data : items_) data->WriteTo(w);
  w.WriteListEnd();
}

int THtmlList::Find(const QString& name) const {
  // The wanted name is cut the way stored names are, so a name longer than 255 bytes still matches
  // its stored form. The first match wins.
  const QString wanted = HtmlShortString(name);
  for (int i = 0; i < Count(); ++i)
    if (items_[size_t(i)]->Name().compare(wanted, Qt::CaseInsensitive) == 0) return i;
  return kNotFound;
}

THtmlData& THtmlList::SaveTemplate(const THtmlData& working, const QString& name,
                                   const QStringList& description) {
  // Copied before the old entry goes, which may be the very definition given.
  auto copy = std::make_unique<THtmlData>(working);
  // Find returns kNotFound when there is no such name, and Delete ignores that out-of-range index.
  // Add appends, so a replaced template moves to the end.
  Delete(Find(name));
  copy->SetName(name);
  copy->Description = description;
  return Add(std::move(copy));
}

bool THtmlList::LoadTemplate(int index, THtmlData& working) const {
  const THtmlData* source = Item(index);
  // Item gives null for an out-of-range index, and the working definition is then left unchanged.
  if (!source) return false;
  working.Assign(*source);
  working.Description.clear();
  return true;
}

}  // namespace quillary
