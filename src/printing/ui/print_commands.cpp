/*
 * Registers two commands with the hub, Print and Print Record, plus a callback for printing a
 * record by its list position, and runs the print flow for each. Each path ends in Choose, which
 * shows the report-or-labels chooser and then the report designer over the current report
 * definition. The designer gets the kinds of at most kUserFields user fields of the open data
 * table. The constructor adds the commands before installing the report runner.
 */
#include "printing/ui/print_commands.h"

#include <QWidget>

#include "mainwin/browser.h"
#include "mainwin/hub.h"
#include "printing/report_job.h"
#include "printing/report_rec.h"
#include "printing/ui/dialog_parts.h"
#include "printing/ui/prt_dlg.h"
#include "printing/ui/report_dlg.h"
#include "printing/ui/report_runner.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "tables/database.h"

namespace quillary::printing {

namespace {

// 'N' and 'F' both map to Float, and any letter not listed here, say 'C', falls to Other.
FieldClass ClassOf(const dbase::FieldDef& f) {
  switch (f.type) {
    case 'B': return FieldClass::Picture;
    case 'M': return FieldClass::Memo;
    case 'N':
    case 'F': return FieldClass::Float;
    case 'D': return FieldClass::Date;
    default: return FieldClass::Other;
  }
}

// The kinds of the user fields of the open data table; none when it is closed.
std::vector<FieldClass> UserFieldClasses(Hub& hub) {
  std::vector<FieldClass> classes;
  if (!hub.DatabaseOpened()) return classes;
  const dbase::Table& t = hub.Database().Data;
  if (!t.IsOpen()) return classes;
  // Fields before kFirstUserField are skipped, and the scan stops at the table's last field or
  // after kUserFields entries, whichever comes first.
  for (int pos = tables::kFirstUserField; pos < t.FieldCount() && int(classes.size()) < kUserFields; ++pos)
    classes.push_back(ClassOf(t.Field(pos)));
  return classes;
}

}  // namespace

TPrintCommands::TPrintCommands(Hub& hub, QWidget* window) : QObject(window), hub_(hub), window_(window) {
  Contribute();
  InstallReportRunner(hub_, window_);
}

void TPrintCommands::Contribute() {
  HubCommand print;
  print.name = "B_Print";
  print.text = "&Print";
  print.key = "Ctrl+P";
  print.run = [this] { Print(); };
  hub_.AddCommand(print);

  HubCommand record;
  record.name = "B_RPrint";
  record.text = "P&rint Record";
  record.key = "Alt+P";
  record.hint = "Print Current Record";
  record.run = [this] { PrintRecord(); };
  // A blank form is not saved before it is found to have nothing to print.
  record.saveFirst = false;
  hub_.AddCommand(record);

  // The hub calls this with a list-page position; this path does no blank-form check and no save.
  hub_.printRecordAt = [this](int64_t position) { PrintRecordAt(position); };
}

void TPrintCommands::Print() { Choose(false, -1); }

void TPrintCommands::PrintRecord() {
  // Because saveFirst is false, the blank test comes before the save, so an empty form is never
  // saved.
  if (hub_.RecordFormBlank() || !hub_.SaveBeforeCommand()) return;
  Choose(true, -1);
}

void TPrintCommands::PrintRecordAt(int64_t position) {
  // A busy hub drops the request; a position with no record shows the empty-record notice and
  // opens no dialog.
  if (hub_.IsBusy()) return;
  if (!hub_.Browsing().HasRecordAt(position)) {
    Msg().Information(text::kEmptyNotPrinted);
    return;
  }
  Choose(true, position);
}

void TPrintCommands::Choose(bool oneRecord, int64_t position) {
  TPrtDlg chooser(oneRecord, window_);
  if (RunModal(chooser) != QDialog::Accepted) return;
  if (chooser.ReportType() != 0) return;  // labels come with the label definitions
  // Print and Print Record pass -1 here, while PrintRecordAt passes the list record's position.
  TReportDlg designer(CurrentReport(), Opt().LabelList, UserFieldClasses(hub_), oneRecord, position, window_);
  RunModal(designer);
}

}  // namespace quillary::printing
