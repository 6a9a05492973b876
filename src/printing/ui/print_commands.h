// The main window's printing commands: "Print" (the report of the records
// shown), "Print Record" on the shown record and the record-button popup's
// "P&rint Record" on any record of the list page.
#pragma once

#include <QObject>
#include <cstdint>

class QWidget;

namespace quillary {
class Hub;
}

namespace quillary::printing {

class TPrintCommands : public QObject {
  Q_OBJECT
 public:
  TPrintCommands(Hub& hub, QWidget* window);

  void Print();
  void PrintRecord();
  void PrintRecordAt(int64_t position);

 private:
  void Contribute();
  // The chooser, then the dialog chosen; one-record mode for a record.
  void Choose(bool oneRecord, int64_t position);

  Hub& hub_;
  QWidget* window_;
};

}  // namespace quillary::printing
