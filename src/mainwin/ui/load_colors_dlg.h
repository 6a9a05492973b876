// "Load Color Template": picks a colour template of color_t.tml and puts its
// scheme in effect; templates may be deleted on the way, and the file is
// written only when the dialog is confirmed.
#pragma once

#include <QDialog>

#include "mainwin/color_templates.h"

class QListWidget;
class QPushButton;

namespace quillary {

class TLoadColorsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLoadColorsDlg(QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* DeleteBtn() const { return deleteBtn_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  const TColorList& Templates() const { return templates_; }

  void DeleteBtnClick();
  void accept() override;

 private:
  TColorList templates_;
  QListWidget* list_ = nullptr;
  QPushButton* deleteBtn_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

}  // namespace quillary
