// "Options" (Ctrl+O): the options dialog run as a command of the hub, and
// afterwards one pass that puts what "&Close" stored into effect.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace quillary {

class Hub;
class TOptionsDlg;
class TViewOptionsCommands;

class TOptionsCommands : public QObject {
  Q_OBJECT
 public:
  TOptionsCommands(Hub& hub, TViewOptionsCommands& view, QWidget* window);

  // "Options" after the hub saved the shown record.
  void B_OptionsClick();
  // Runs the dialog modally (tests drive it instead); the dialog's result.
  std::function<int(TOptionsDlg&)> execDialog;

 private:
  Hub& hub_;
  TViewOptionsCommands& view_;
  QWidget* window_;
};

}  // namespace quillary
