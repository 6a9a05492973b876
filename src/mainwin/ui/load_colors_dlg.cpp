/*
 * Lists the colour templates loaded from TColorList's file into templates_; the list rows line up
 * one to one with the template entries. Delete removes an entry from both the list and templates_,
 * in memory only. OK or a double click copies the current row's template into the scheme, then
 * writes the whole template list back. Cancel writes nothing, so deletions made before it are
 * lost.
 */
#include "mainwin/ui/load_colors_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/messages.h"

namespace quillary {

namespace {
namespace text {
inline const QString kCaption = "Load Color Template";
inline const QString kListLabel = "Color Templates:";
inline const QString kDeleteConfirm = "Delete Selected Color Template?";
inline const QString kCannotSave = "Could not Save Options to a File!";
}  // namespace text
}  // namespace

TLoadColorsDlg::TLoadColorsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("TLoadColorsDlg");
  setWindowTitle(text::kCaption);
  // The templates are loaded before the list is filled, so row i is entry i.
  templates_.Load(TColorList::FilePath());

  auto* label = new QLabel(text::kListLabel, this);
  list_ = new QListWidget(this);
  list_->setObjectName("Colors_Lst");
  list_->addItems(templates_.Names());
  label->setBuddy(list_);
  // The first template is preselected so OK alone applies it. An empty file leaves no current row.
  if (list_->count() > 0) list_->setCurrentRow(0);

  okBtn_ = new QPushButton("OK", this);
  okBtn_->setDefault(true);
  cancelBtn_ = new QPushButton("Cancel", this);
  deleteBtn_ = new QPushButton("&Delete", this);
  connect(okBtn_, &QPushButton::clicked, this, &TLoadColorsDlg::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &TLoadColorsDlg::reject);
  connect(deleteBtn_, &QPushButton::clicked, this, &TLoadColorsDlg::DeleteBtnClick);
  connect(list_, &QListWidget::itemDoubleClicked, this, &TLoadColorsDlg::accept);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {okBtn_, cancelBtn_, deleteBtn_}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* listBox = new QVBoxLayout;
  listBox->addWidget(label);
  listBox->addWidget(list_);
  auto* main = new QHBoxLayout(this);
  main->addLayout(listBox, 1);
  main->addLayout(buttons);
  resize(320, 240);
}

void TLoadColorsDlg::DeleteBtnClick() {
  const int row = list_->currentRow();
  // This guards against no selection (-1) and keeps the list widget and templates_ in step.
  if (row < 0 || row >= templates_.Count()) return;
  if (!Msg().Confirm(text::kDeleteConfirm)) return;
  templates_.Delete(row);
  // takeItem detaches the item from the list, and delete frees it.
  delete list_->takeItem(row);
  // The next entry takes the deleted one's place; after the last, the one before.
  if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
}

void TLoadColorsDlg::accept() {
  const int row = list_->currentRow();
  // With an empty list the row is -1 and no template is applied, but the file is still written.
  if (row >= 0 && row < templates_.Count()) templates_.CopyToScheme(row);
  // Deletions are kept even when no entry is left to apply.
  if (!templates_.Save(TColorList::FilePath())) Msg().Error(text::kCannotSave);
  // The dialog closes as accepted even after a failed save.
  QDialog::accept();
}

}  // namespace quillary
