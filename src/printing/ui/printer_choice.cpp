/*
 * Keeps one QPrinter for the whole run and lets the user set it up through the print dialog, with
 * printing to a file turned off. With no printers listed, it shows a warning instead. A hook can
 * replace the system's printer list.
 */
#include "printing/ui/printer_choice.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "printing/report_job.h"
#include "printing/ui/dialog_parts.h"
#include "shell/messages.h"

namespace quillary::printing {

namespace {
std::function<QStringList()>& ListHook() {
  static std::function<QStringList()> hook;
  return hook;
}
}  // namespace

QStringList InstalledPrinters() { return ListHook() ? ListHook()() : QPrinterInfo::availablePrinterNames(); }

void SetPrinterListHook(std::function<QStringList()> hook) { ListHook() = std::move(hook); }

QPrinter& RunPrinter() {
  // The function-local static is built on first use and shared by every caller until exit, so a
  // printer chosen once is used by later jobs.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

bool SelectPrinter(QWidget* parent) {
  if (InstalledPrinters().isEmpty()) {
    Msg().Warning(text::kNoPrinters);
    return false;
  }
  QPrintDialog dialog(&RunPrinter(), parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  return RunModal(dialog) == QDialog::Accepted;
}

}  // namespace quillary::printing
