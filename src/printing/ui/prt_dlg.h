// The small chooser between a standard report and labels that "Print" and
// "Print Record" open first.
#pragma once

#include <QDialog>

class QPushButton;

namespace quillary::printing {

class TRadioGroup;

class TPrtDlg : public QDialog {
  Q_OBJECT
 public:
  // `oneRecord`: captioned "Print Record".
  explicit TPrtDlg(bool oneRecord, QWidget* parent = nullptr);
  // 0 "Standard Report", 1 "Labels".
  int ReportType() const;
  TRadioGroup* ReportTypeGroup() const { return ReportType_; }
  QPushButton* OKBtn() const { return OKBtn_; }
  QPushButton* CancelBtn() const { return CancelBtn_; }

 private:
  TRadioGroup* ReportType_;
  QPushButton* OKBtn_;
  QPushButton* CancelBtn_;
};

}  // namespace quillary::printing
