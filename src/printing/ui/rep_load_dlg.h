// "Load Report Template": the templates of report.dat to pick one from or
// delete; deletions reach the file only with "&OK".
#pragma once

#include <QDialog>

#include "printing/report_rec.h"

class QListWidget;
class QPushButton;

namespace quillary::printing {

class TRepLoadDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 100;
  // `current` takes the chosen template on "&OK".
  TRepLoadDlg(TReportRec& current, const QString& path, QWidget* parent = nullptr);

  QListWidget* ListBox1() const { return ListBox1_; }
  QPushButton* OKBtn() const { return OKBtn_; }
  QPushButton* CancelBtn() const { return CancelBtn_; }
  QPushButton* DeleteBtn() const { return DeleteBtn_; }
  QPushButton* HelpBtn() const { return HelpBtn_; }

 private:
  void DeleteBtnClick();
  void OKBtnClick();

  TReportRec& current_;
  QString path_;
  TReportList list_;
  QListWidget* ListBox1_;
  QPushButton* OKBtn_;
  QPushButton* HelpBtn_;
  QPushButton* CancelBtn_;
  QPushButton* DeleteBtn_;
};

}  // namespace quillary::printing
