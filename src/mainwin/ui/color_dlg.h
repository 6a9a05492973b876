// "Set Colors": edits a few elements of the colour scheme at a time, live,
// for the colour commands of the main window and of the record form's
// editors; OK keeps the colours in color.lst, Cancel puts back the scheme
// the dialog opened with.
#pragma once

#include <QDialog>
#include <QStringList>
#include <vector>

#include "mainwin/color_scheme.h"

class QDialogButtonBox;
class QGroupBox;
class QRadioButton;

namespace quillary {

class TColorGrid;

// A caller of the dialog: its title, its choices and the element the first
// choice edits (choice i edits element first + i).
struct ColorCaller {
  QString title;
  QStringList choices;
  int first = 0;
};

namespace color_callers {
ColorCaller RecordButtons();  // "Record Buttons", elements 0-3
ColorCaller Labels();         // "Labels", 19-20
ColorCaller SingleLine();     // "Single-Line Fields", 15-16
ColorCaller MultiLine();      // "Multi-Line Fields", 17-18
ColorCaller Currency();       // "Currency Fields", 21-23
}  // namespace color_callers

class TColorDlg : public QDialog {
  Q_OBJECT
 public:
  // Empty choices: "Text Color" and "Bgnd Color".
  TColorDlg(const QString& title, int first, QStringList choices = {}, QWidget* parent = nullptr);
  explicit TColorDlg(const ColorCaller& caller, QWidget* parent = nullptr)
      : TColorDlg(caller.title, caller.first, caller.choices, parent) {}

  // Runs the dialog; true when it was confirmed and an element of its range
  // differs from what it was at opening.
  bool Execute();
  // Whether an element of the range differs from the scheme at opening.
  bool RangeChanged() const;

  QGroupBox* Choices() const { return group_; }
  QRadioButton* Choice(int i) const { return choices_[size_t(i)]; }
  int ChoiceCount() const { return int(choices_.size()); }
  TColorGrid* Grid() const { return grid_; }
  QDialogButtonBox* Buttons() const { return buttons_; }

  void accept() override;
  // Cancel, Esc and the window frame: the scheme as it was at opening.
  void reject() override;

 private:
  void SelectChoice(int i);

  int first_;
  ColorScheme opened_;
  int current_ = 0;
  QGroupBox* group_ = nullptr;
  std::vector<QRadioButton*> choices_;
  TColorGrid* grid_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

// Opens the dialog for a caller; true when an element of its range changed.
bool RunColorDialog(const ColorCaller& caller, QWidget* parent);

}  // namespace quillary
