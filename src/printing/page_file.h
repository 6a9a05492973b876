// The rendered report file the preview reads ("temp$$$.rpt"): the pages of
// a job, written one at a time as the job produces them and read back one
// at a time. Little-endian: "QRPF", version, the pages, then a table of
// page offsets and, in the last 8 bytes, where that table starts.
#pragma once

#include <QFile>
#include <QString>
#include <optional>
#include <vector>

#include "printing/page_model.h"

namespace quillary::printing {

// Where a job's finished pages go.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // False when the page could not be written: the job ends.
  virtual bool Emit(const Page& page) = 0;
};

class CollectingSink : public PageSink {
 public:
  bool Emit(const Page& page) override {
    pages.push_back(page);
    return true;
  }
  PageModel pages;
};

class PageFileWriter : public PageSink {
 public:
  explicit PageFileWriter(const QString& path);
  bool IsOpen() const { return file_.isOpen(); }
  bool Emit(const Page& page) override;
  // Writes the page table; false when anything could not be written.
  bool Finish();

 private:
  QFile file_;
  std::vector<quint64> offsets_;
  bool failed_ = false;
};

// Reads a rendered file; every length and offset is checked against the
// file, so a damaged file is an error, never a crash.
class PageFileReader {
 public:
  // False when the file is missing or its header or page table is damaged.
  bool Open(const QString& path);
  int PageCount() const { return int(offsets_.size()); }
  // Nullopt when the page is damaged or out of range.
  std::optional<Page> ReadPage(int index);
  void Close() { file_.close(); }

 private:
  QFile file_;
  std::vector<quint64> offsets_;
  quint64 tableStart_ = 0;
};

QByteArray EncodePage(const Page& page);
std::optional<Page> DecodePage(const QByteArray& bytes);

}  // namespace quillary::printing
