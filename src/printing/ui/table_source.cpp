/*
 * Serves a table's records to the report layout. The constructor notes the table's key range and
 * bookmark. First and Next walk the records, or stand on the one record to print. Each getter
 * turns a report field number into a table position and gives an empty or zero value past the
 * table's last field. The destructor puts back the range when LiftLetterRange changed it, then
 * returns to the bookmark.
 */
#include "printing/ui/table_source.h"

#include <QBuffer>
#include <QImage>

#include "platform/images/picture_format.h"
#include "tables/field_kinds.h"
#include "tables/tindex.h"

namespace quillary::printing {

TableReportSource::TableReportSource(dbase::Table& table, tables::TIndex* index, bool oneRecord, int64_t position)
    : t_(table), index_(index), oneRecord_(oneRecord), position_(position) {
  hadRange_ = t_.HasRange();
  if (hadRange_) std::tie(from_, to_) = t_.KeyRange();
  mark_ = t_.GetBookmark();
}

TableReportSource::~TableReportSource() {
  try {
    if (lifted_) {
      // With no range before the lift, whatever range the lift left is cancelled.
      if (hadRange_) t_.SetKeyRange(from_, to_);
      else if (t_.HasRange()) t_.CancelRange();
    }
    // A bookmark with record number 0 is not returned to.
    if (mark_.recno != 0) t_.GotoBookmark(mark_);
  } catch (...) {
    // The record may have gone meanwhile; the window reloads its list.
  }
}

// Report field 0 is the table's first user field, so field 2 maps to kFirstUserField + 2.
int TableReportSource::Pos(int field) const { return tables::kFirstUserField + field; }

ValueKind TableReportSource::Kind(int field) const {
  if (Pos(field) >= t_.FieldCount()) return ValueKind::Text;
  switch (t_.Field(Pos(field)).type) {
    case 'B': return ValueKind::Picture;
    case 'M': return ValueKind::Memo;
    case 'D': return ValueKind::Date;
    case 'N':
    case 'F': return ValueKind::Numeric;
    default: return ValueKind::Text;
  }
}

bool TableReportSource::HasDecimals(int field) const {
  return Pos(field) < t_.FieldCount() && t_.Field(Pos(field)).decimals > 0;
}

void TableReportSource::LiftLetterRange() {
  if (!index_) return;
  lifted_ = true;
  index_->SetLetterRange(t_, 0);  // no letter: the filter's range alone
}

bool TableReportSource::First() {
  // One-record mode without a position prints where the table stands and never moves it.
  if (oneRecord_ && position_ < 0) return t_.HasRecord();
  t_.First();
  // The move has to cover exactly position_ steps from the first record, or First reports no
  // record.
  if (oneRecord_ && t_.MoveBy(int(position_)) != int(position_)) return false;
  return !t_.Eof() && t_.HasRecord();
}

bool TableReportSource::Next() {
  if (oneRecord_) return false;
  t_.Next();
  return !t_.Eof();
}

QString TableReportSource::Text(int field) {
  if (Pos(field) >= t_.FieldCount()) return {};
  return QString::fromStdString(t_.AsText(Pos(field)));
}

double TableReportSource::Number(int field) { return Pos(field) < t_.FieldCount() ? t_.AsNumber(Pos(field)) : 0; }

QDate TableReportSource::Date(int field) {
  if (Pos(field) >= t_.FieldCount()) return {};
  const std::optional<dbase::Date> d = t_.AsDate(Pos(field));
  if (!d || !d->ok()) return {};
  return QDate(int(d->year()), int(unsigned(d->month())), int(unsigned(d->day())));
}

PictureValue TableReportSource::Picture(int field) {
  PictureValue p;
  if (Pos(field) >= t_.FieldCount()) return p;
  const std::string raw = t_.AsBytes(Pos(field));
  // An empty value, or one that does not decode, gives the default PictureValue.
  if (raw.empty()) return p;
  const QImage img = images::DecodePicture(QByteArray::fromStdString(raw));
  if (img.isNull()) return p;
  // Pages carry pictures the painter can read whatever their stored format.
  p.bytes = images::EncodePng(img);
  p.width = img.width();
  p.height = img.height();
  return p;
}

}  // namespace quillary::printing
