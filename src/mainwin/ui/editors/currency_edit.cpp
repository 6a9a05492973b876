// The number edit and its calculator.
#include "mainwin/ui/editors/currency_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "mainwin/color_scheme.h"
#include "mainwin/editor_rules.h"
#include "mainwin/ui/editors/editor_support.h"

namespace quillary {

namespace {
// The default QLocale is read at each call, so the separators follow any change to the default
// locale.
QString Dec() { return QLocale().decimalPoint(); }
QString Thousands() { return QLocale().groupSeparator(); }
}  // namespace

// ------------------------------------------------------------ number edit

TCurrencyEdit::TCurrencyEdit(QWidget* parent) : TMyBtnEdit(parent) {
  setAlignment(Qt::AlignRight);
  setToolTip("Numeric Field - Enter Number Here");
  SetButtonHint("Click here to display a Calculator");
  // The edit recolours on a scheme change only while followsScheme_ is set; SetColors clears it
  // for the edit's lifetime.
  connect(&SchemeChanges(), &SchemeNotifier::Changed, this, [this] {
    if (followsScheme_) TakeSchemeColors();
  });
  TakeSchemeColors();
  // Starting at 0 makes the text the formatted zero and coloured, before any text is read.
  SetValue(0);
}

void TCurrencyEdit::TakeSchemeColors() {
  positive_ = QColor::fromRgb(Scheme().Rgb(element::CurrencyPositive));
  negative_ = QColor::fromRgb(Scheme().Rgb(element::CurrencyNegative));
  background_ = QColor::fromRgb(Scheme().Rgb(element::CurrencyBg));
  Recolor();
}

// Each typed character is judged against the current locale's decimal point. c is a reference, so
// the filter receives it as a modifiable character.
bool TCurrencyEdit::AcceptChar(QChar& c) { return NumberEditAccepts(c, Dec()); }

double TCurrencyEdit::Value() const {
  const std::optional<double> v = ReadNumberText(text(), Dec(), Thousands());
  // Text that does not parse falls back to value_, the last value set or committed, so Value
  // always returns a number while the user is mid-edit.
  return v ? *v : value_;
}

void TCurrencyEdit::SetValue(double value) {
  value_ = value;
  // value_ is set before Recolor so the colour follows the new sign.
  setText(FormatNumber(value, Dec(), Thousands()));
  Recolor();
}

void TCurrencyEdit::CommitText() {
  const std::optional<double> v = ReadNumberText(text(), Dec(), Thousands());
  // A failed parse keeps value_, and SetValue then rewrites the text, so the bad text is replaced
  // by the formatted previous value.
  if (v) value_ = *v;
  else EditorBeep();
  SetValue(value_);
}

void TCurrencyEdit::SetColors(const QColor& positive, const QColor& negative,
                              const QColor& background) {
  // From here on the scheme's currency colours no longer replace these.
  followsScheme_ = false;
  positive_ = positive;
  negative_ = negative;
  background_ = background;
  Recolor();
}

QColor TCurrencyEdit::ShownColor() const { return palette().color(QPalette::Text); }

void TCurrencyEdit::Recolor() {
  QPalette p = palette();
  // A read-only edit ignores all three colours and takes the disabled text colour and the active
  // base colour from the application palette.
  if (isReadOnly()) {
    const QPalette system = QApplication::palette();
    p.setColor(QPalette::Text, system.color(QPalette::Disabled, QPalette::Text));
    p.setColor(QPalette::Base, system.color(QPalette::Active, QPalette::Base));
  } else {
    // Zero counts as positive; -0.01 takes the negative colour.
    p.setColor(QPalette::Text, value_ < 0 ? negative_ : positive_);
    p.setColor(QPalette::Base, background_);
  }
  setPalette(p);
}

void TCurrencyEdit::changeEvent(QEvent* e) {
  TMyBtnEdit::changeEvent(e);
  // Recolor branches on isReadOnly, so a change of read-only state must repaint.
  if (e->type() == QEvent::ReadOnlyChange) Recolor();
}

void TCurrencyEdit::focusOutEvent(QFocusEvent* e) {
  TMyBtnEdit::focusOutEvent(e);
  // When focus goes to a popup or to another window, the typed text stays uncommitted; only a move
  // of focus within the window commits it.
  if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
  CommitText();
}

void TCurrencyEdit::ButtonClick() {
  // The text as typed is kept, so cancelling or an error restores exactly it rather than a
  // reformatted value.
  const QString before = text();
  TCalcDlg dlg(Value(), this);
  if (dlg.exec() == QDialog::Accepted && !dlg.Calc().IsError()) {
    // The display is cleaned for the locale before the same parser the edit uses reads it.
    const QString cleaned = CleanCalculatorText(dlg.DisplayText(), Dec());
    const std::optional<double> v = ReadNumberText(cleaned, Dec(), Thousands());
    if (v) {
      SetValue(*v);
      // Changed is emitted only when the visible text differs, so accepting the number the edit
      // already showed emits nothing.
      if (text() != before) emit Changed();
      return;
    }
  }
  // Cancel, a calculator error or a display that does not parse all leave the text as it was
  // before the calculator opened.
  setText(before);
  Recolor();
}

// ------------------------------------------------------------- calculator

TCalcDlg::TCalcDlg(double value, QWidget* parent) : QDialog(parent), calc_(value) {
  setWindowTitle("Calculator");
  display_ = new QLineEdit(this);
  display_->setReadOnly(true);
  display_->setAlignment(Qt::AlignRight);
  display_->setFocusPolicy(Qt::NoFocus);
  QFont big = display_->font();
  big.setPointSize(big.pointSize() + 3);
  big.setBold(true);
  display_->setFont(big);
  display_->setMinimumHeight(30);

  struct Key { const char* caption; char key; const char* hint; };
  // Each key carries the character Press sends to the Calculator. 'C' clears, 'B' is backspace and
  // 'S' switches the sign; the others are their own characters.
  const Key rows[5][4] = {
      {{"C", 'C', "Clear"}, {"<-", 'B', "Backspace"}, {"+/-", 'S', "Switch Sign"}, {"/", '/', "Divide"}},
      {{"7", '7', ""}, {"8", '8', ""}, {"9", '9', ""}, {"*", '*', "Multiply"}},
      {{"4", '4', ""}, {"5", '5', ""}, {"6", '6', ""}, {"-", '-', "Subtract"}},
      {{"1", '1', ""}, {"2", '2', ""}, {"3", '3', ""}, {"+", '+', "Add"}},
      {{"0", '0', ""}, {".", '.', "Decimal Point"}, {"%", '%', "Percent"}, {"=", '=', "Equals"}},
  };
  auto* grid = new QGridLayout;
  grid->setSpacing(4);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 4; ++c) {
      const Key& k = rows[r][c];
      auto* b = new QPushButton(k.caption, this);
      // No key button takes focus, so typed keys always reach the dialog's keyPressEvent.
      b->setFocusPolicy(Qt::NoFocus);
      // With autoDefault off, no button turns Return into a click, and keyPressEvent can map it to
      // '='.
      b->setAutoDefault(false);
      b->setMinimumSize(44, 30);
      if (*k.hint) b->setToolTip(k.hint);
      if (k.key == 'C') b->setStyleSheet("color: #b00000; font-weight: bold;");
      else if (QString("/*-+=%").contains(QChar(k.key))) b->setStyleSheet("font-weight: bold;");
      const QChar key = QChar(k.key);
      connect(b, &QPushButton::clicked, this, [this, key] { Press(key); });
      grid->addWidget(b, r, c);
      keys_ << b;
    }
  }
  updateBtn_ = new QPushButton("Close and Update the edit field", this);
  cancelBtn_ = new QPushButton("Close and don't Update the edit field", this);
  // The two closing buttons get the same focus and default handling as the keys.
  for (QPushButton* b : {updateBtn_, cancelBtn_}) {
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(updateBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(display_);
  layout->addLayout(grid);
  layout->addWidget(updateBtn_);
  layout->addWidget(cancelBtn_);
  // The dialog is fixed at its layout's size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  display_->setText(calc_.Display());
  setFocusPolicy(Qt::StrongFocus);
}

QString TCalcDlg::DisplayText() const { return display_->text(); }

// The first button whose caption matches is returned; an unknown caption gives null.
QPushButton* TCalcDlg::ButtonFor(const QString& caption) const {
  for (QPushButton* b : keys_)
    if (b->text() == caption) return b;
  return nullptr;
}

void TCalcDlg::Press(QChar key) {
  // A key the calculator refuses beeps; the display is refreshed either way.
  if (!calc_.Press(key)) EditorBeep();
  display_->setText(calc_.Display());
}

void TCalcDlg::keyPressEvent(QKeyEvent* e) {
  switch (e->key()) {
    // Return and Enter mean equals, Delete clears, F9 switches the sign and Escape closes without
    // updating.
    case Qt::Key_Return: case Qt::Key_Enter: Press('='); return;
    case Qt::Key_Backspace: Press('B'); return;
    case Qt::Key_Delete: Press('C'); return;
    case Qt::Key_F9: Press('S'); return;
    case Qt::Key_Escape: reject(); return;
    default: break;
  }
  const QString t = e->text();
  if (t.size() == 1) {
    QChar c = t[0];
    // Both the locale's decimal point and a comma become '.', so the calculator always sees '.'.
    if (QString(c) == QLocale().decimalPoint() || c == ',') c = '.';
    if (c == 'c') c = 'C';
    // Characters outside this set, and key texts longer than one character, fall through to
    // QDialog.
    if (QString("0123456789.+-*/%=C").contains(c)) {
      Press(c);
      return;
    }
  }
  QDialog::keyPressEvent(e);
}

}  // namespace quillary
