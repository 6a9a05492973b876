/*
 * Holds the shared dialog pieces and the process-wide hooks for the beep and for running a modal
 * dialog, kept in function-local statics so tests can replace them. TNumberEdit filters single
 * keys in keyPressEvent. Pasted or dropped text goes through NumberFilter, which strips characters
 * instead of rejecting the text. TRadioGroup puts its buttons in a QButtonGroup whose ids are the
 * item indices, and passes on only the toggle that checks a button, as Changed.
 */
#include "printing/ui/dialog_parts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

namespace quillary::printing {

namespace {

std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<int(QDialog&)>& ModalRunner() {
  static std::function<int(QDialog&)> runner;
  return runner;
}

// Only ASCII digits pass, so digits of other scripts are refused. The separator is compared as a
// string because QLocale::decimalPoint returns a QString.
bool NumberChar(QChar c) { return (c.isDigit() && c.unicode() < 128) || QString(c) == QLocale().decimalPoint(); }

// Whatever reaches the text (a paste, a drop) loses the characters a key
// could not have typed.
class NumberFilter : public QValidator {
 public:
  using QValidator::QValidator;
  // The cursor moves left once for each dropped character before it: "a1b2" with the cursor at 4
  // becomes "12" with the cursor at 2. The result is always Acceptable, so text is shortened and
  // never refused.
  State validate(QString& input, int& pos) const override {
    QString kept;
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
      if (NumberChar(input[i])) kept += input[i];
      else if (i < pos) --newPos;
    }
    input = kept;
    pos = std::max(0, newPos);
    return Acceptable;
  }
};

}  // namespace

void SetNumberBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

// When no runner is set, the dialog's own exec is used.
int RunModal(QDialog& dialog) { return ModalRunner() ? ModalRunner()(dialog) : dialog.exec(); }
void SetModalRunner(std::function<int(QDialog&)> runner) { ModalRunner() = std::move(runner); }

TRadioGroup::TRadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
  setObjectName(name);
  auto* v = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    b->setObjectName(name + "_" + QString::number(i));
    group_->addButton(b, i);
    v->addWidget(b);
  }
  v->addStretch();
  // idToggled fires both for the button being unchecked and for the one being checked, so keeping
  // only on=true gives one Changed per change.
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    if (on) emit Changed(id);
  });
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
  // Blocking the group stops idToggled, so no Changed is emitted. An index with no button leaves
  // the checked item as it was.
  const QSignalBlocker block(group_);
  if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}

QRadioButton* TRadioGroup::Item(int index) const { return qobject_cast<QRadioButton*>(group_->button(index)); }
int TRadioGroup::Count() const { return int(group_->buttons().size()); }

TNumberEdit::TNumberEdit(const QString& name, QWidget* parent) : QLineEdit(parent) {
  setObjectName(name);
  setValidator(new NumberFilter(this));
}

void TNumberEdit::keyPressEvent(QKeyEvent* e) {
  const QString t = e->text();
  // Keys without a printable character (moves, editing, shortcuts) keep
  // their meaning; of the characters only a number's pass.
  const bool typed = !t.isEmpty() && t[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (typed && !NumberChar(t[0])) {
    if (BeepHook()) BeepHook()();
    else QApplication::beep();
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

}  // namespace quillary::printing
