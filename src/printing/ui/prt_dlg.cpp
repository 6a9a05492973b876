/*
 * Builds a small fixed-size modal dialog: a two-item report-type group preset to Standard Report,
 * plus OK and Cancel buttons. Read ReportType after the dialog closes.
 */
#include "printing/ui/prt_dlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "printing/ui/dialog_parts.h"

namespace quillary::printing {

TPrtDlg::TPrtDlg(bool oneRecord, QWidget* parent) : QDialog(parent) {
  setObjectName("PrtDlg");
  setWindowTitle(oneRecord ? "Print Record" : "Print");
  auto* v = new QVBoxLayout(this);
  ReportType_ = new TRadioGroup("ReportType", "Report Type", {"Standard Report", "Labels"}, this);
  // Labels stays disabled, so OK normally returns index 0.
  ReportType_->SetItemIndex(0);
  // The label dialog comes with the label definitions.
  ReportType_->Item(1)->setEnabled(false);
  v->addWidget(ReportType_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  OKBtn_ = new QPushButton("OK", this);
  OKBtn_->setObjectName("OKBtn");
  OKBtn_->setDefault(true);
  CancelBtn_ = new QPushButton("Cancel", this);
  CancelBtn_->setObjectName("CancelBtn");
  buttons->addWidget(OKBtn_);
  buttons->addWidget(CancelBtn_);
  v->addLayout(buttons);
  connect(OKBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn_, &QPushButton::clicked, this, &QDialog::reject);
  // The dialog is at least 240 pixels wide and otherwise as large as the layout asks, then fixed
  // at that size.
  setFixedSize(sizeHint().expandedTo(QSize(240, 0)));
}

int TPrtDlg::ReportType() const { return ReportType_->ItemIndex(); }

}  // namespace quillary::printing
