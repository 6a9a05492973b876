// Runs a report job behind its status window: the pages go to the printer,
// into a PDF file, or into the run's rendered file for the preview, which
// is shown when the job was not cancelled and removed afterwards.
#pragma once

#include <QStringList>

#include "printing/report_job.h"
#include "printing/report_layout.h"
#include "printing/ui/report_form.h"

class QWidget;

namespace quillary {
class Hub;
}

namespace quillary::printing {

// "temp$$$.rpt" in a directory of this run's own under the system's
// temporary path; the directory goes at exit.
QString PreviewFilePath();

// Hooks seen by tests: the status window once shown, the preview once open.
struct RunnerHooks {
  std::function<void(TReportForm&)> statusShown;
  std::function<void(QDialog&)> previewShown;
};
void SetRunnerHooks(RunnerHooks hooks);

// The whole job; returns how it ended.
JobEnd RunReport(const ReportJobSettings& settings, ReportSource& source, const QStringList& labels,
                 QWidget* parent);

// Installs the job the designer starts, over the records of the hub's open
// database.
void InstallReportRunner(Hub& hub, QWidget* window);

}  // namespace quillary::printing
