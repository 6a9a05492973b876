// "Report Status Screen": the window a report job runs behind, showing the
// page being printed and the one button that cancels the job and, once it
// has ended, closes the window.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace quillary::printing {

// Refused: the job could not start (no printer); the window closes by
// itself like after a completed job.
enum class JobEnd { Completed, Canceled, Refused };

class TReportForm : public QDialog {
  Q_OBJECT
 public:
  // `job` runs once, when the window is first shown; it reports its status
  // texts through SetStatus and asks Canceled() between pages.
  TReportForm(std::function<JobEnd(TReportForm&)> job, QWidget* parent = nullptr);

  void SetStatus(const QString& status);  // "\r" breaks lines
  bool Canceled() const;
  JobEnd Result() const { return end_; }
  bool Ran() const { return ran_; }

  QLabel* StatusLabel() const { return status_; }
  QPushButton* CancelBtn() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;

 private:
  void Run();
  void CancelBtnClick();

  std::function<JobEnd(TReportForm&)> job_;
  QLabel* status_;
  QPushButton* cancel_;
  bool started_ = false, running_ = false, ran_ = false, cancelRequested_ = false;
  JobEnd end_ = JobEnd::Canceled;
};

}  // namespace quillary::printing
