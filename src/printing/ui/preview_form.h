// "Report Preview": the pages of a rendered report file shown one at a time
// at a zoom, with rulers, page and zoom controls, and printing of the same
// pages on the current printer or into a PDF file.
#pragma once

#include <QDialog>
#include <optional>

#include "printing/page_file.h"

class QLabel;
class QPagedPaintDevice;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace quillary::printing {

class PageView;

class TRptPreviewForm : public QDialog {
  Q_OBJECT
 public:
  // `paperItem` and `landscape` give the device page when the pages are
  // printed again.
  TRptPreviewForm(const QString& path, bool centimetres, int paperItem, bool landscape, QWidget* parent = nullptr);
  ~TRptPreviewForm() override;

  bool IsOpen() const { return reader_.PageCount() > 0; }
  int PageNo() const { return page_; }  // 1-based
  int PageCount() const { return reader_.PageCount(); }
  int Zoom() const { return zoom_; }
  void SetPage(int page);
  void SetZoom(int percent);

  void ZoomInClick() { SetZoom(zoom_ + 10); }
  void ZoomOutClick() { SetZoom(zoom_ - 10); }
  void PrevPageClick() { SetPage(page_ - 1); }
  void NextPageClick() { SetPage(page_ + 1); }
  void ZoomPageWidthClick();
  void ZoomWholePageClick();
  void PrintClick();
  void PdfClick();

  QLineEdit* ZoomEd() const { return zoomEd_; }
  QLineEdit* PageEd() const { return pageEd_; }
  QLabel* PageLbl() const { return pageLbl_; }
  QScrollArea* Scroll() const { return scroll_; }
  QWidget* View() const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool Replay(QPagedPaintDevice& device, double dpi);
  void ZoomEdDone();
  void PageEdDone();
  void ShowState();

  PageFileReader reader_;
  int paperItem_;
  bool landscape_;
  int page_ = 1;
  int zoom_ = 100;
  QLineEdit* zoomEd_;
  QLineEdit* pageEd_;
  QLabel* pageLbl_;
  QScrollArea* scroll_;
  PageView* view_;
};

}  // namespace quillary::printing
