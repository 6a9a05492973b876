// Small pieces the printing dialogs share: a captioned radio group with
// numbered items, the number edits that take only digits and the decimal
// separator, and how a dialog opened from another one is run (tests replace
// it to answer the inner dialog).
#pragma once

#include <QGroupBox>
#include <QLineEdit>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QDialog;
class QRadioButton;

namespace quillary::printing {

class TRadioGroup : public QGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& name, const QString& caption, const QStringList& items, QWidget* parent);
  int ItemIndex() const;
  // Checks an item without telling anyone.
  void SetItemIndex(int index);
  QRadioButton* Item(int index) const;
  int Count() const;

 signals:
  // The checked item changed, by the user or by SetItemIndex's caller
  // clicking it.
  void Changed(int index);

 private:
  QButtonGroup* group_;
};

// Margin, page-size and width boxes: only digits, backspace, tab and the
// locale's decimal separator are typed; any other character key beeps and
// is dropped. Pasted text keeps only those characters.
class TNumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  TNumberEdit(const QString& name, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

// The beep of the number edits; tests count it. Null: the system beep.
void SetNumberBeepHook(std::function<void()> hook);

// Runs a dialog modally and returns its result; replaceable for tests.
int RunModal(QDialog& dialog);
void SetModalRunner(std::function<int(QDialog&)> runner);

}  // namespace quillary::printing
