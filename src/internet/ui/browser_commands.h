// The browser link's commands in the main window: "Capture Web Page" (Alt+W)
// and "Go To Web Page" (Alt+G), the record-button popup's web page items, the
// capture buttons of the "Title:" and "Address:" editors, and the help
// commands and quick access button that open the product's own pages.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

namespace quillary {

namespace dbase {
class Table;
}

class Hub;
class TRecordForm;

// The desktop's browser ways with the desktop's default handler
// (QDesktopServices) as the last way of sending; installed for the run.
void InstallDesktopBrowserWays();

class TBrowserCommands : public QObject {
  Q_OBJECT
 public:
  TBrowserCommands(Hub& hub, TRecordForm& form, QObject* parent = nullptr);

  void Capture();     // B_RCapture
  void GoToWebPage();  // B_RGo
  void GoToWebPageAt(int64_t position);
  void CaptureIntoNewRecord(int64_t position, const std::function<void(dbase::Table&)>& fillTemplate);
  void CaptureIntoCurrentRecord(int64_t position);
  void CaptureTitle();
  void CaptureAddress();
  // The product's pages.
  static bool OpenPage(const QString& address);

 private:
  void Contribute();
  void CaptureIntoForm();
  void AfterFormCapture();

  Hub& hub_;
  TRecordForm& form_;
};

}  // namespace quillary
