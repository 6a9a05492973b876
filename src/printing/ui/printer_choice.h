// The printer of the run: chosen with "S&elect" in the report or label
// dialog and used by every later job, reports and labels alike.
#pragma once

#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

namespace quillary::printing {

// The printers the system lists (CUPS on Linux); empty: none installed.
QStringList InstalledPrinters();
// Tests replace the list; null: the system's.
void SetPrinterListHook(std::function<QStringList()> hook);

QPrinter& RunPrinter();
// "S&elect": the warning when there is no printer, otherwise the print
// dialog over the run's printer. True when a printer was chosen.
bool SelectPrinter(QWidget* parent);

}  // namespace quillary::printing
