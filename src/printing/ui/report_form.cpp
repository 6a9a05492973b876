/*
 * Runs a report job behind a modal status window. The first show queues Run on the event loop. Run
 * hands the form to the job, which posts texts through SetStatus and polls Canceled, then relabels
 * the button "OK" and shows how the job ended. While the job runs, the button, Escape and the
 * close box only ask it to stop; afterwards the button closes the window.
 */
#include "printing/ui/report_form.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "shell/event_pump.h"
#include "shell/ui/qt_event_pump.h"

namespace quillary::printing {

TReportForm::TReportForm(std::function<JobEnd(TReportForm&)> job, QWidget* parent)
    : QDialog(parent), job_(std::move(job)) {
  setWindowTitle("Report Status Screen");
  setObjectName("TReportForm");
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel("Printing Status", this);
  status_->setObjectName("StatusLbl");
  status_->setAlignment(Qt::AlignCenter);
  QFont bold = status_->font();
  bold.setBold(true);
  status_->setFont(bold);
  status_->setMinimumSize(260, 70);
  layout->addWidget(status_);
  cancel_ = new QPushButton("&Cancel", this);
  cancel_->setObjectName("CancelBtn");
  layout->addWidget(cancel_, 0, Qt::AlignHCenter);
  connect(cancel_, &QPushButton::clicked, this, &TReportForm::CancelBtnClick);
  QtEventPump::AddStopButton(cancel_);
}

void TReportForm::SetStatus(const QString& status) {
  QString shown = status;
  // Each "\r" becomes a line break, so "\rReport Completed!" shows an empty line above the text.
  status_->setText(shown.replace('\r', '\n'));
}

bool TReportForm::Canceled() const { return cancelRequested_ || StopRequested(); }

void TReportForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // started_ keeps the job to the first show; later shows start nothing.
  if (started_) return;
  started_ = true;
  QTimer::singleShot(0, this, &TReportForm::Run);
}

void TReportForm::Run() {
  running_ = true;
  {
    StopScope scope;
    end_ = job_(*this);
  }
  running_ = false;
  ran_ = true;
  cancel_->setText("OK");
  SetStatus(end_ == JobEnd::Completed ? "\rReport Completed!" : "\rReport Canceled!");
  // Completed and Refused close the window after 500 ms; Canceled waits for the OK click.
  if (end_ != JobEnd::Canceled) QTimer::singleShot(500, this, &QDialog::accept);
}

void TReportForm::CancelBtnClick() {
  if (running_) {
    cancelRequested_ = true;
    RequestStop();
    return;
  }
  // Before the job has started the click does nothing.
  if (ran_) accept();
}

void TReportForm::reject() {
  // Escape or the close box while the job runs cancels it like the button.
  if (running_) {
    CancelBtnClick();
    return;
  }
  QDialog::reject();
}

}  // namespace quillary::printing
