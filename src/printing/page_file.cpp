/*
 * Stores rendered pages in one little-endian file and reads them back one page at a time. Out
 * appends fixed-width values and length-prefixed byte arrays to a buffer. In reads them back
 * behind a sticky ok flag: once a read runs past the end, every later read returns zero, so the
 * caller checks ok once. EncodePage and DecodePage turn one page into bytes and back.
 * PageFileWriter writes a header, then each page as it is emitted, then a page table on Finish,
 * and PageFileReader checks that table against the file size before it reads any page.
 */
#include "printing/page_file.h"

#include <QtEndian>
#include <cmath>
#include <cstring>

namespace quillary::printing {

namespace {

constexpr char kMagic[4] = {'Q', 'R', 'P', 'F'};
constexpr quint16 kVersion = 1;
constexpr quint32 kMaxPages = 1u << 24;

class Out {
 public:
  void U8(quint8 v) { b.append(char(v)); }
  void U16(quint16 v) { Raw(qToLittleEndian(v)); }
  void U32(quint32 v) { Raw(qToLittleEndian(v)); }
  void I32(qint32 v) { Raw(qToLittleEndian(v)); }
  void U64(quint64 v) { Raw(qToLittleEndian(v)); }
  // The double's bits are written as a 64-bit integer, so they follow the same little-endian
  // order.
  void F64(double v) {
    quint64 u;
    std::memcpy(&u, &v, 8);
    U64(u);
  }
  // A 32-bit byte count precedes the bytes; Str uses the same layout for UTF-8 text.
  void Bytes(const QByteArray& a) {
    U32(quint32(a.size()));
    b.append(a);
  }
  void Str(const QString& s) { Bytes(s.toUtf8()); }
  QByteArray b;

 private:
  template <typename T>
  void Raw(T v) {
    b.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
};

class In {
 public:
  explicit In(const QByteArray& a) : b(a) {}
  bool ok = true;
  quint8 U8() { return Need(1) ? quint8(b[pos++]) : 0; }
  quint16 U16() { return Le<quint16>(); }
  quint32 U32() { return Le<quint32>(); }
  qint32 I32() { return Le<qint32>(); }
  quint64 U64() { return Le<quint64>(); }
  // NaN or infinity marks the input as damaged and reads as 0.
  double F64() {
    const quint64 u = U64();
    double v;
    std::memcpy(&v, &u, 8);
    if (!std::isfinite(v)) ok = false;
    return ok ? v : 0;
  }
  QByteArray Bytes() {
    const quint32 n = U32();
    if (!Need(n)) return {};
    QByteArray a = b.mid(pos, qsizetype(n));
    pos += qsizetype(n);
    return a;
  }
  QString Str() { return QString::fromUtf8(Bytes()); }
  bool AtEnd() const { return pos == b.size(); }

 private:
  // Fails, and stays failed, when fewer than n bytes remain after pos; n is 64-bit, so a huge
  // length read from the data cannot wrap.
  bool Need(quint64 n) {
    if (!ok || n > quint64(b.size() - pos)) ok = false;
    return ok;
  }
  template <typename T>
  T Le() {
    if (!Need(sizeof(T))) return 0;
    T v;
    std::memcpy(&v, b.constData() + pos, sizeof v);
    pos += qsizetype(sizeof v);
    return qFromLittleEndian(v);
  }
  const QByteArray& b;
  qsizetype pos = 0;
};

}  // namespace

QByteArray EncodePage(const Page& page) {
  Out o;
  o.F64(page.width);
  o.F64(page.height);
  o.U32(quint32(page.items.size()));
  for (const PageItem& it : page.items) {
    o.U8(quint8(it.kind));
    o.F64(it.rect.x1);
    o.F64(it.rect.y1);
    o.F64(it.rect.x2);
    o.F64(it.rect.y2);
    o.Str(it.text);
    o.Str(it.font.name);
    o.F64(it.font.size);
    o.U8(it.font.style);
    o.U32(it.font.color);
    o.U8(quint8(it.align));
    o.F64(it.penWidth);
    o.U8(it.shade);
    o.Bytes(it.picture);
    o.I32(it.pixelWidth);
    o.I32(it.pixelHeight);
    o.U8(it.screenOnly ? 1 : 0);
  }
  return o.b;
}

std::optional<Page> DecodePage(const QByteArray& bytes) {
  In in(bytes);
  Page p;
  p.width = in.F64();
  p.height = in.F64();
  const quint32 n = in.U32();
  // Each item takes well over 32 bytes: a count beyond that is damage.
  if (!in.ok || quint64(n) * 32 > quint64(bytes.size())) return std::nullopt;
  p.items.reserve(n);
  for (quint32 i = 0; i < n && in.ok; ++i) {
    PageItem it;
    const quint8 kind = in.U8();
    // Only kinds 1 to 4 and alignments 0 to 2 have enum values; any other value rejects the page.
    if (kind < 1 || kind > 4) return std::nullopt;
    it.kind = ItemKind(kind);
    it.rect.x1 = in.F64();
    it.rect.y1 = in.F64();
    it.rect.x2 = in.F64();
    it.rect.y2 = in.F64();
    it.text = in.Str();
    it.font.name = in.Str();
    it.font.size = in.F64();
    it.font.style = in.U8();
    it.font.color = in.U32();
    const quint8 align = in.U8();
    if (align > 2) return std::nullopt;
    it.align = Align(align);
    it.penWidth = in.F64();
    it.shade = in.U8();
    it.picture = in.Bytes();
    it.pixelWidth = in.I32();
    it.pixelHeight = in.I32();
    it.screenOnly = in.U8() != 0;
    p.items.push_back(std::move(it));
  }
  // Bytes left over after the last item also count as damage.
  if (!in.ok || !in.AtEnd()) return std::nullopt;
  return p;
}

PageFileWriter::PageFileWriter(const QString& path) : file_(path) {
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  Out o;
  // The header is 6 bytes, 4 magic bytes and a 16-bit version, so 6 is the lowest valid page
  // offset.
  o.b.append(kMagic, 4);
  o.U16(kVersion);
  // failed_ is sticky: after one short write, Emit and Finish return false without writing.
  failed_ = file_.write(o.b) != o.b.size();
}

bool PageFileWriter::Emit(const Page& page) {
  if (!file_.isOpen() || failed_) return false;
  const QByteArray body = EncodePage(page);
  Out o;
  o.Bytes(body);
  // The recorded offset is where the page's 4-byte length starts, which ReadPage reads first.
  offsets_.push_back(quint64(file_.pos()));
  failed_ = file_.write(o.b) != o.b.size();
  return !failed_;
}

bool PageFileWriter::Finish() {
  if (!file_.isOpen() || failed_) return false;
  Out o;
  // Table layout: a 32-bit count, one 64-bit offset per page, then the table's own start in the
  // last 8 bytes, so a reader finds the table by seeking to size - 8.
  const quint64 tableStart = quint64(file_.pos());
  o.U32(quint32(offsets_.size()));
  for (quint64 off : offsets_) o.U64(off);
  o.U64(tableStart);
  failed_ = file_.write(o.b) != o.b.size() || !file_.flush();
  file_.close();
  return !failed_;
}

bool PageFileReader::Open(const QString& path) {
  file_.close();
  offsets_.clear();
  file_.setFileName(path);
  if (!file_.open(QIODevice::ReadOnly)) return false;
  const quint64 size = quint64(file_.size());
  const QByteArray head = file_.read(6);
  if (head.size() != 6 || std::memcmp(head.constData(), kMagic, 4) != 0) return false;
  In h(head);
  // The magic was already compared; this read only moves past it to the version.
  h.U32();
  if (h.U16() != kVersion) return false;
  // 18 bytes is the least a valid file holds: a 6-byte header, a 4-byte page count and an 8-byte
  // trailer.
  if (size < 6 + 4 + 8 || !file_.seek(qint64(size - 8))) return false;
  const QByteArray tail = file_.read(8);
  In t(tail);
  tableStart_ = t.U64();
  if (!t.ok || tableStart_ < 6 || tableStart_ + 4 + 8 > size || !file_.seek(qint64(tableStart_))) return false;
  const QByteArray table = file_.read(qint64(size - 8 - tableStart_));
  In in(table);
  const quint32 count = in.U32();
  // The table must be exactly the count plus 8 bytes per offset and must reach the trailer: with 2
  // pages it is 4 + 16 = 20 bytes, ending 8 bytes before the file's end.
  if (!in.ok || count > kMaxPages || quint64(count) * 8 + 4 != quint64(table.size())) return false;
  offsets_.reserve(count);
  for (quint32 i = 0; i < count; ++i) {
    const quint64 off = in.U64();
    // Each page's length field must lie after the header and end at or before the table.
    if (off < 6 || off + 4 > tableStart_) {
      offsets_.clear();
      return false;
    }
    offsets_.push_back(off);
  }
  return true;
}

std::optional<Page> PageFileReader::ReadPage(int index) {
  if (index < 0 || index >= PageCount() || !file_.isOpen()) return std::nullopt;
  const quint64 off = offsets_[size_t(index)];
  if (!file_.seek(qint64(off))) return std::nullopt;
  const QByteArray lenBytes = file_.read(4);
  In l(lenBytes);
  const quint32 len = l.U32();
  // The body must end before the page table, so a damaged length cannot read into the table or
  // past the file.
  if (!l.ok || off + 4 + len > tableStart_) return std::nullopt;
  const QByteArray body = file_.read(qint64(len));
  if (body.size() != qsizetype(len)) return std::nullopt;
  return DecodePage(body);
}

}  // namespace quillary::printing
