/*
 * Builds the "Set Colors" dialog, which edits a run of consecutive colour-scheme elements live.
 * Radio choice i stands for element first_ + i. A click in the palette grid calls SetSchemeElement
 * for the checked element at once, so the scheme changes before OK is pressed. The scheme as it
 * stood at construction is copied into opened_: Cancel restores it, and RangeChanged compares
 * against it. OK saves the scheme to the scheme file. The color_callers functions bundle the
 * title, the choice captions and the first element for each caller.
 */
#include "mainwin/ui/color_dlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "mainwin/ui/color_grid.h"

namespace quillary {

namespace {
namespace text {
inline const QString kCaption = "Set Colors";
inline const QString kColors = "Colors:";
inline const QString kTextColor = "Text Color";
inline const QString kBgndColor = "Bgnd Color";
}  // namespace text
}  // namespace

namespace color_callers {
ColorCaller RecordButtons() {
  return {"Record Buttons",
          {"Text Color", "Bgnd Color", "Selected Button Text Color", "Selected Button Bgnd Color"},
          element::RecordButtonText};
}
ColorCaller Labels() { return {"Labels", {"Text Color", "Bgnd Color"}, element::LabelsText}; }
ColorCaller SingleLine() { return {"Single-Line Fields", {"Text Color", "Bgnd Color"}, element::LineText}; }
ColorCaller MultiLine() { return {"Multi-Line Fields", {"Text Color", "Bgnd Color"}, element::MemoText}; }
ColorCaller Currency() {
  return {"Currency Fields", {"Positive Color", "Negative Color", "Bgnd Color"}, element::CurrencyPositive};
}
}  // namespace color_callers

TColorDlg::TColorDlg(const QString& title, int first, QStringList choices, QWidget* parent)
    : QDialog(parent), first_(first), opened_(Scheme()) {
  setObjectName("TColorDlg");
  setWindowTitle(text::kCaption);
  // Empty choices fall back to the two default captions. This also keeps choices_ non-empty, which
  // the call to choices_.front() at the end of the constructor relies on.
  if (choices.isEmpty()) choices = {text::kTextColor, text::kBgndColor};

  group_ = new QGroupBox(title.isEmpty() ? QString("Colors") : title, this);
  auto* choiceLayout = new QVBoxLayout(group_);
  for (int i = 0; i < choices.size(); ++i) {
    auto* r = new QRadioButton(choices[i], group_);
    r->setObjectName(QString("Choice%1").arg(i));
    choiceLayout->addWidget(r);
    // Checking one radio button unchecks another, which emits toggled(false); only the button
    // turning on calls SelectChoice.
    connect(r, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) SelectChoice(i);
    });
    choices_.push_back(r);
  }
  choiceLayout->addStretch(1);

  auto* gridBox = new QVBoxLayout;
  auto* gridLabel = new QLabel(text::kColors, this);
  grid_ = new TColorGrid(this);
  gridLabel->setBuddy(grid_);
  gridBox->addWidget(gridLabel);
  gridBox->addWidget(grid_);
  gridBox->addStretch(1);
  connect(grid_, &TColorGrid::ColorClicked, this,
          [this](int index) { SetSchemeElement(first_ + current_, index); });

  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setText("OK");
  buttons_->button(QDialogButtonBox::Cancel)->setText("Cancel");
  connect(buttons_, &QDialogButtonBox::accepted, this, &TColorDlg::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &TColorDlg::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(group_, 1);
  top->addLayout(gridBox);
  auto* main = new QVBoxLayout(this);
  main->addLayout(top);
  main->addWidget(buttons_);
  // The size is taken from the finished layout's hint, so this must follow every addWidget and
  // addLayout call above.
  setFixedSize(sizeHint());

  // Checking the first choice fires toggled, which runs SelectChoice(0) and marks that element's
  // current colour in the grid. It must therefore come after grid_ exists.
  choices_.front()->setChecked(true);
}

void TColorDlg::SelectChoice(int i) {
  current_ = i;
  // SetSelected only marks the element's present palette index and emits no ColorClicked, so
  // switching choices never changes the scheme.
  grid_->SetSelected(Scheme().Element(first_ + i));
}

bool TColorDlg::RangeChanged() const {
  for (int i = 0; i < ChoiceCount(); ++i)
    if (Scheme().Element(first_ + i) != opened_.Element(first_ + i)) return true;
  return false;
}

void TColorDlg::accept() {
  // A database the user may not write to keeps its colours for this run only.
  SaveScheme(SchemeFilePath());
  QDialog::accept();
}

void TColorDlg::reject() {
  // Puts back the whole scheme from the copy taken at construction, which undoes every live edit
  // made through the grid.
  SetScheme(opened_);
  QDialog::reject();
}

// A confirmed dialog still returns false when the range ends as it began, for example after
// picking a new colour and then the original one again.
bool TColorDlg::Execute() { return exec() == QDialog::Accepted && RangeChanged(); }

bool RunColorDialog(const ColorCaller& caller, QWidget* parent) {
  // The dialog is built on the stack and lives only for the modal run.
  TColorDlg dlg(caller, parent);
  return dlg.Execute();
}

}  // namespace quillary
