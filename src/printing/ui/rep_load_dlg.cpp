/*
 * Reads the template list from path into a private copy and shows each template's name. The user
 * can delete entries or pick one. A deletion removes the same row from both the copy and the
 * widget, so widget row i is always list entry i. OK or a double click writes the copy back to
 * path and copies the selected template into current. Cancel leaves both the file and current
 * untouched.
 */
#include "printing/ui/rep_load_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/messages.h"
#include "shell/ui/qt_messages.h"

namespace quillary::printing {

TRepLoadDlg::TRepLoadDlg(TReportRec& current, const QString& path, QWidget* parent)
    : QDialog(parent), current_(current), path_(path) {
  setObjectName("RepLoadDlg");
  setWindowTitle("Load Report Template");
  list_.Load(path_);
  auto* h = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  auto* label = new QLabel("Report Templates:", this);
  ListBox1_ = new QListWidget(this);
  ListBox1_->setObjectName("ListBox1");
  ListBox1_->setToolTip("All Report Templates");
  label->setBuddy(ListBox1_);
  for (int i = 0; i < list_.Count(); ++i) ListBox1_->addItem(list_.At(i).Name);
  // Row 0 is preselected, so OK without a click still picks a template; an empty file leaves no
  // current row.
  if (ListBox1_->count() > 0) ListBox1_->setCurrentRow(0);
  left->addWidget(label);
  left->addWidget(ListBox1_);
  h->addLayout(left, 1);
  auto* buttons = new QVBoxLayout;
  OKBtn_ = new QPushButton("&OK", this);
  OKBtn_->setObjectName("OKBtn");
  OKBtn_->setDefault(true);
  HelpBtn_ = new QPushButton("&Help", this);
  HelpBtn_->setObjectName("HelpBtn");
  CancelBtn_ = new QPushButton("Cancel", this);
  CancelBtn_->setObjectName("CancelBtn");
  DeleteBtn_ = new QPushButton("&Delete", this);
  DeleteBtn_->setObjectName("DeleteBtn");
  for (QPushButton* b : {OKBtn_, HelpBtn_, CancelBtn_, DeleteBtn_}) buttons->addWidget(b);
  buttons->addStretch();
  h->addLayout(buttons);
  connect(OKBtn_, &QPushButton::clicked, this, &TRepLoadDlg::OKBtnClick);
  connect(CancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  connect(DeleteBtn_, &QPushButton::clicked, this, &TRepLoadDlg::DeleteBtnClick);
  connect(HelpBtn_, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  connect(ListBox1_, &QListWidget::itemDoubleClicked, this, &TRepLoadDlg::OKBtnClick);
  resize(360, 260);
}

void TRepLoadDlg::DeleteBtnClick() {
  const int row = ListBox1_->currentRow();
  // This also covers the case of no selection, where currentRow is -1.
  if (row < 0 || row >= list_.Count()) return;
  if (Msg().Show(MsgKind::Warning, "Delete Selected Item?", MsgButtons::YesNo) != MsgAnswer::Yes) return;
  list_.Delete(row);
  delete ListBox1_->takeItem(row);
  // The selection stays on the same row or moves to the new last row: deleting row 4 of 5 leaves 4
  // rows and selects row 3.
  if (ListBox1_->count() > 0) ListBox1_->setCurrentRow(std::min(row, ListBox1_->count() - 1));
}

void TRepLoadDlg::OKBtnClick() {
  // The list is written before the row check, so deletions reach the file even when nothing is
  // selected.
  list_.Save(path_);
  const int row = ListBox1_->currentRow();
  if (row >= 0 && row < list_.Count()) current_.Assign(list_.At(row));
  accept();
}

}  // namespace quillary::printing
