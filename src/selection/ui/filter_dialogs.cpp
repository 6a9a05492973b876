/*
 * Builds the filter dialogs: a set-filter dialog that lists the sortable user fields beside the
 * conditions of a TFilterList, a per-field dialog for one condition's operator and values, a
 * template picker, and a line edit that limits the characters typed into it. TSetFilterDlg changes
 * the list it was given directly, and each add, remove, edit or load rebuilds the used-fields list
 * through FillUsed, which also refreshes the buttons and ticks. TFieldFilterDlg writes back
 * through SetCondition only from OkClick with accepted input. The calendar pick and the two nested
 * dialogs run through the replaceable members pickDate, runFieldDialog and runLoadDialog.
 */
#include "selection/ui/filter_dialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "mainwin/ui/editors/cal_pop.h"
#include "mainwin/ui/editors/date_edit.h"
#include "mainwin/ui/editors/edit_lists_dlg.h"
#include "selection/filter.h"
#include "selection/sort_rules.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/templates.h"
#include "shell/ui/qt_messages.h"
#include "tables/database.h"
#include "tables/field_kinds.h"
#include "tables/lookup_list.h"

namespace quillary::selection {

namespace {

const QString kEmptyExpression = "The Field expression cannot be Empty!";
// The three filter date formats as Qt writes them.
const QString kDateFormats[3] = {"MM/dd/yyyy", "dd/MM/yyyy", "yyyy/MM/dd"};

QString LabelOfField(int pos) {
  // LabelList is indexed from the first user field. A position without a label reads as "Field N",
  // so position 12 without a label gives "Field 12".
  return Opt().LabelList.value(pos - tables::kFirstUserField, QString("Field %1").arg(pos));
}

// The kind of a field of the open table, as a condition is set for it.
int KindOfField(int pos) {
  const dbase::Table& t = tables::Db().Data;
  // A closed table, or a position past its fields, falls back to text, so the dialog builds plain
  // line edits.
  if (!t.IsOpen() || pos >= t.FieldCount()) return vkText;
  return ValueKindOf(t.Field(pos));
}

}  // namespace

// ============================================================ TFilterEdit

TFilterEdit::TFilterEdit(QWidget* parent) : QLineEdit(parent) {}

// Parses a set written like ['0'..'9','x']. The brackets are optional, and an empty body means
// every character is accepted. Quoted characters and quoted ranges are collected, and anything
// else is skipped one character at a time. Example: "['a'..'c','x']" puts a, b, c and x into
// chars_.
void TFilterEdit::SetValidChars(const QString& set) {
  validChars_ = set;
  chars_.clear();
  QString body = set.trimmed();
  if (body.startsWith('[')) body.remove(0, 1);
  if (body.endsWith(']')) body.chop(1);
  all_ = body.trimmed().isEmpty();
  // Entries: 'c' or 'a'..'z', separated by commas.
  for (qsizetype i = 0; i < body.size();) {
    // An entry needs a quote, one character and a closing quote. A comma, a space or a lone quote
    // only moves on by one.
    if (body[i] != '\'' || i + 2 >= body.size() || body[i + 2] != '\'') {
      ++i;
      continue;
    }
    const QChar from = body[i + 1];
    i += 3;
    // A range needs ".." followed by a full quoted end character. A short tail such as 'a'.. keeps
    // just 'a', and the dots are then skipped.
    if (body.mid(i, 2) == ".." && i + 4 < body.size() && body[i + 2] == '\'' && body[i + 4] == '\'') {
      const QChar to = body[i + 3];
      // Stopping at 0xFFFF keeps the char16_t counter from wrapping past the last code unit. A
      // reversed range such as 'z'..'a' adds nothing.
      for (char16_t c = from.unicode(); c <= to.unicode() && c != 0xFFFF; ++c) chars_.insert(QChar(c));
      i += 5;
    } else {
      chars_.insert(from);
    }
  }
  // Text already in the edit is filtered too, so a narrower set drops the characters it no longer
  // allows.
  QString kept;
  for (QChar c : text())
    if (Accepts(c)) kept += c;
  if (kept != text()) setText(kept);
}

bool TFilterEdit::Accepts(QChar c) const { return all_ || chars_.contains(c); }

void TFilterEdit::keyPressEvent(QKeyEvent* e) {
  // Return and Enter are accepted here and go no further, so pressing them in this edit neither
  // changes the text nor reaches the parent.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  const QString t = e->text();
  // Only printable input is checked, so arrows, deletions and shortcuts pass. One refused
  // character in a multi-character input refuses the whole key press with a beep.
  if (!t.isEmpty() && t[0].isPrint()) {
    for (QChar c : t)
      if (!Accepts(c)) {
        QApplication::beep();
        e->accept();
        return;
      }
  }
  QLineEdit::keyPressEvent(e);
}

// ================================================== TLoadFilterTemplateDlg

TLoadFilterTemplateDlg::TLoadFilterTemplateDlg(TTemplateList& list, QWidget* parent) : QDialog(parent), list_(list) {
  setObjectName("LoadFilterTemplateDlg");
  setWindowTitle("Load Filter Template");
  list_lst_ = new QListWidget(this);
  list_lst_->setObjectName("Templates_Lst");
  auto* caption = new QLabel("Filter Templates:", this);
  caption->setBuddy(list_lst_);
  okBtn_ = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  deleteBtn_ = new QPushButton("&Delete", this);
  auto* help = new QPushButton("&Help", this);
  okBtn_->setDefault(true);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {okBtn_, cancel, deleteBtn_}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(help);
  auto* left = new QVBoxLayout;
  left->addWidget(caption);
  left->addWidget(list_lst_);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  connect(list_lst_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // Deleting removes the row's template from the given list and writes the FilterTemplates() index
  // to its settings file. Fill(row) then keeps the selection on the same row.
  connect(deleteBtn_, &QPushButton::clicked, this, [this] {
    const int row = list_lst_->currentRow();
    if (row < 0 || !Msg().Confirm("Delete Selected Template?")) return;
    list_.DeleteTemplate(row);
    FilterTemplates().SaveIndex(Opt().SettingsFile(TFilterTemplateList::kIndexFile));
    Fill(row);
  });
  Fill(0);
}

void TLoadFilterTemplateDlg::Fill(int select) {
  list_lst_->clear();
  list_lst_->addItems(list_.Names());
  // The selection is clamped to the last row, so deleting the last template selects the one above
  // it. An empty list is left with no current row.
  if (list_lst_->count() > 0) list_lst_->setCurrentRow(std::min(select, list_lst_->count() - 1));
}

QString TLoadFilterTemplateDlg::SelectedFileName() const { return list_.TemplateAt(list_lst_->currentRow()).FileName; }

// ========================================================= TFieldFilterDlg

TFieldFilterDlg::TFieldFilterDlg(TFilterList& list, int index, QWidget* parent)
    : QDialog(parent), list_(list), index_(index) {
  setObjectName("FieldFilterDlg");
  // The condition is only read here. Changes reach the list through OkClick alone.
  const TFilter& f = list.At(index);
  const QString label = LabelOfField(f.FieldPos);
  // kind_ decides the value widgets: two date edits for the date kind, otherwise two TFilterEdits.
  kind_ = KindOfField(f.FieldPos);
  setWindowTitle("Filter For " + label);

  auto* top = new QLabel("Select Records For Which Value Of", this);
  auto* name = new QLabel(label, this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);

  auto* group = new QGroupBox("Is", this);
  is_ = new QButtonGroup(this);
  auto* gl = new QVBoxLayout(group);
  const char* ops[] = {"<", "<=", "=", ">=", ">", "Between", "One Of"};
  // Button ids equal the FilterOperator values, so checkedId() is used directly as the operator.
  for (int i = 0; i <= kLastOperator; ++i) {
    auto* r = new QRadioButton(ops[i], group);
    is_->addButton(r, i);
    gl->addWidget(r);
  }

  // Each call builds one value widget and stores it as the first or second member of one pair.
  // Only date1_/date2_ or value1_/value2_ is assigned, and later code tests date1_ to know which
  // pair exists.
  auto makeValue = [&](int n) -> QWidget* {
    if (kind_ == vkDate) {
      auto* d = new TDateEdit(this);
      d->setObjectName(QString("Date%1").arg(n));
      d->setToolTip("Enter Date Here");
      d->setMaxLength(10);
      (n == 1 ? date1_ : date2_) = d;
      return d;
    }
    auto* e = new TFilterEdit(this);
    e->setObjectName(QString("Value%1").arg(n));
    if (kind_ == vkNumeric) {
      e->setToolTip("Enter Numeric Value Here");
      const QLocale loc;
      // Numeric values take digits, both signs and the locale's separators. With '.' and ',' the
      // set is ['0'..'9','.',',','-','+'].
      e->SetValidChars(QString("['0'..'9','%1','%2','-','+']").arg(loc.decimalPoint(), loc.groupSeparator()));
    } else {
      e->setToolTip("Enter Text Here");
    }
    (n == 1 ? value1_ : value2_) = e;
    return e;
  };
  QWidget* v1 = makeValue(1);
  QWidget* v2 = makeValue(2);
  if (kind_ == vkDate) {
    // Only date1_ reports format changes. The handler sets both edits, so the two always show one
    // format.
    SetDateFormat(Opt().FilterDateFormat);
    connect(date1_, &TDateEdit::DateFormatChanged, this, &TFieldFilterDlg::SetDateFormat);
  }
  word_ = new QLabel("THAN", this);
  word_->setObjectName("Word_Lbl");
  and_ = new QLabel("AND", this);
  and_->setObjectName("And_Lbl");
  lines_ = new QPlainTextEdit(this);
  lines_->setObjectName("Lines_Mem");
  lines_->setToolTip("Enter One Value Per Line Here");
  removeBtn_ = new QPushButton("&Remove", this);
  removeBtn_->setToolTip("Remove Current Line");
  removeBtn_->setEnabled(false);
  // Remove is enabled only while focus is on the lines or on Remove itself. Clicking it therefore
  // keeps it enabled for the click.
  connect(qApp, &QApplication::focusChanged, this,
          [this](QWidget*, QWidget* now) { removeBtn_->setEnabled(now == lines_ || now == removeBtn_); });
  connect(removeBtn_, &QPushButton::clicked, this, &TFieldFilterDlg::RemoveLine);
  // A field with a lookup list gets Populate. Otherwise a date field gets Add for calendar picks,
  // and any other field has no third button, leaving thirdBtn_ null. If several lists match the
  // field, the last one wins.
  std::optional<tables::ListField> lookup;
  for (const tables::ListField& lf : TEditListsDlg::RecordTableLists())
    if (lf.position == f.FieldPos) lookup = lf;
  if (lookup) {
    thirdBtn_ = new QPushButton("&Populate", this);
    thirdBtn_->setToolTip("Fill The List With All Values");
    connect(thirdBtn_, &QPushButton::clicked, this, &TFieldFilterDlg::Populate);
  } else if (kind_ == vkDate) {
    thirdBtn_ = new QPushButton("&Add", this);
    thirdBtn_->setToolTip("Add Dates From Calendar");
    connect(thirdBtn_, &QPushButton::clicked, this, &TFieldFilterDlg::AddDates);
  }
  // Returns no date when the calendar is cancelled, which is what ends the loop in AddDates.
  pickDate = [this]() -> std::optional<QDate> {
    TfrmCalPop cal(QDate::currentDate(), this);
    cal.PlaceBelow(lines_);
    if (cal.exec() == QDialog::Rejected) return std::nullopt;
    return cal.Selected();
  };

  okBtn_ = new QPushButton("&OK", this);
  okBtn_->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  auto* help = new QPushButton("&Help", this);
  connect(okBtn_, &QPushButton::clicked, this, &TFieldFilterDlg::OkClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

  // One value, the word and a second value at the top; or the lines of
  // "One Of" over the whole height.
  auto* values = new QVBoxLayout;
  values->addWidget(v1);
  values->addWidget(word_, 0, Qt::AlignHCenter);
  values->addWidget(and_, 0, Qt::AlignHCenter);
  values->addWidget(v2);
  values->addWidget(lines_, 1);
  auto* lineButtons = new QHBoxLayout;
  lineButtons->addWidget(removeBtn_);
  if (thirdBtn_) lineButtons->addWidget(thirdBtn_);
  lineButtons->addStretch();
  values->addLayout(lineButtons);
  // The filler takes the stretch while the lines box is hidden, so the single-value widgets stay
  // at the top.
  filler_ = new QWidget(this);
  filler_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  values->addWidget(filler_, 1);

  auto* middle = new QHBoxLayout;
  middle->addWidget(group);
  middle->addLayout(values, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {okBtn_, cancel, help}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(top);
  layout->addWidget(name);
  layout->addLayout(middle, 1);
  layout->addLayout(buttons);
  resize(420, 280);

  // The condition's own values.
  if (date1_) {
    // Stored dates are text, read back with the list's reader (current locale and
    // FilterDateFormat). Text that does not read as a date sets an invalid QDate.
    const ValueReader reader = list.Reader();
    date1_->SetDate(reader.Date(f.Value1).value_or(QDate()));
    date2_->SetDate(reader.Date(f.Value2).value_or(QDate()));
  } else {
    value1_->setText(f.Value1);
    value2_->setText(f.Value2);
  }
  lines_->setPlainText(f.Values.join('\n'));
  // A stored operator outside the known range shows as "<" (id 0).
  is_->button(f.Operator <= kLastOperator ? f.Operator : 0)->setChecked(true);
  connect(is_, &QButtonGroup::idClicked, this, &TFieldFilterDlg::OperatorChanged);
  // Called once directly so the visible widgets match the loaded operator. After that, idClicked
  // keeps them in step.
  OperatorChanged();
}

// Indexes 0 to 2 pick one of three formats for both edits. Any other index shows format 0 but is
// stored as 3, which the reader also treats as m/d/y.
void TFieldFilterDlg::SetDateFormat(int index) {
  if (!date1_) return;
  const int shown = index >= 0 && index <= 2 ? index : 0;
  date1_->SetDateFormatIndex(shown);
  date2_->SetDateFormatIndex(shown);
  Opt().FilterDateFormat = index >= 0 && index <= 2 ? index : 3;
}

// "One Of" shows only the lines and their buttons, and Between shows both values joined by AND.
// Each other operator shows one value after THAN (for < and >) or TO (for <=, = and >=).
void TFieldFilterDlg::OperatorChanged() {
  const int op = is_->checkedId();
  const bool oneOf = op == opOneOf, between = op == opBetween;
  QWidget* v1 = date1_ ? static_cast<QWidget*>(date1_) : value1_;
  QWidget* v2 = date2_ ? static_cast<QWidget*>(date2_) : value2_;
  v1->setVisible(!oneOf);
  v2->setVisible(between);
  and_->setVisible(between);
  word_->setVisible(!oneOf && !between);
  word_->setText(op == opLess || op == opGreater ? "THAN" : "TO");
  lines_->setVisible(oneOf);
  filler_->setVisible(!oneOf);
  removeBtn_->setVisible(oneOf);
  if (thirdBtn_) thirdBtn_->setVisible(oneOf);
}

// An empty date edit gives an empty string rather than its shown text, so OkClick treats an unset
// date as missing.
QString TFieldFilterDlg::Text1() const {
  if (!date1_) return value1_->text();
  return date1_->IsEmptyDate() ? QString() : date1_->text();
}

QString TFieldFilterDlg::Text2() const {
  if (!date2_) return value2_->text();
  return date2_->IsEmptyDate() ? QString() : date2_->text();
}

// "One Of" needs at least one nonblank line, and Between needs a nonblank second value; either
// lack shows an error and leaves the dialog open. Any other blank first value closes the dialog as
// rejected, leaving the condition unchanged. Values unused by the operator are stored empty.
void TFieldFilterDlg::OkClick() {
  const int op = is_->checkedId();
  QStringList entries;
  if (op == opOneOf) {
    // Lines are kept as typed, without trimming, and only blank ones are dropped. For example "a",
    // "" and " b" keep "a" and " b".
    for (const QString& line : lines_->toPlainText().split('\n'))
      if (!line.trimmed().isEmpty()) entries << line;
    if (entries.isEmpty()) {
      Msg().Error(kEmptyExpression);
      return;
    }
  } else {
    if (op == opBetween && Text2().trimmed().isEmpty()) {
      Msg().Error(kEmptyExpression);
      return;
    }
    if (Text1().trimmed().isEmpty()) {
      reject();
      return;
    }
  }
  // SetCondition runs first and Values is assigned after it, so the entries replace whatever
  // Values held before. For other operators that is an empty list.
  list_.SetCondition(index_, op == opOneOf ? QString() : Text1(), op == opBetween ? Text2() : QString(), kind_, op);
  list_.At(index_).Values = entries;
  accept();
}

void TFieldFilterDlg::RemoveLine() {
  // BlockUnderCursor takes the current line together with the line break before it. When that
  // selection is empty, as for an empty first line, the fallback takes the line and the break
  // after it, so a line is still removed.
  QTextCursor c = lines_->textCursor();
  c.select(QTextCursor::BlockUnderCursor);
  if (c.selectedText().isEmpty()) {
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  }
  c.removeSelectedText();
  lines_->setFocus();
}

// Replaces all the lines with the items of the field's lookup list file in the database directory.
// Lines typed earlier are lost.
void TFieldFilterDlg::Populate() {
  const int pos = list_.At(index_).FieldPos;
  for (const tables::ListField& lf : TEditListsDlg::RecordTableLists()) {
    if (lf.position != pos) continue;
    tables::LookupList l;
    l.Bind(tables::DbDir(), lf.file);
    lines_->setPlainText(l.LoadItems().join('\n'));
  }
}

void TFieldFilterDlg::AddDates() {
  // Opens the calendar again after every pick, appending one date per line in the current filter
  // date format, until the calendar is cancelled. A format index outside 0 to 2 writes m/d/y.
  while (std::optional<QDate> d = pickDate ? pickDate() : std::nullopt) {
    const int fmt = Opt().FilterDateFormat;
    lines_->appendPlainText(d->toString(kDateFormats[fmt >= 0 && fmt <= 2 ? fmt : 0]));
  }
}

// ============================================================ TSetFilterDlg

namespace {

// Draws a red tick (yellow on the selected line) before a set condition.
class TickDelegate : public QStyledItemDelegate {
 public:
  TickDelegate(TFilterList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    // The text is moved 16 pixels right to leave room for the tick. The full row is filled first,
    // so the tick area shares the selection colour.
    o.rect.adjust(16, 0, 0, 0);
    if (option.state & QStyle::State_Selected) p->fillRect(option.rect, option.palette.highlight());
    QStyledItemDelegate::paint(p, o, index);
    const int row = index.row();
    // The row is checked against the list's count before At is called. Only set conditions (NotSet
    // 0) get a tick.
    if (row < list_.Count() && list_.At(row).NotSet == 0) {
      p->save();
      p->setRenderHint(QPainter::Antialiasing);
      p->setPen(QPen(option.state & QStyle::State_Selected ? Qt::yellow : Qt::red, 2));
      const QRect r = option.rect;
      const int y = r.center().y();
      // Three points draw a check mark centred on the row: 4 pixels down, then 8 up, inside the
      // 16-pixel margin.
      p->drawPolyline(QPolygon({QPoint(r.left() + 3, y), QPoint(r.left() + 6, y + 4), QPoint(r.left() + 12, y - 4)}));
      p->restore();
    }
  }

 private:
  TFilterList& list_;
};

}  // namespace

QString TSetFilterDlg::LabelOf(int pos) const { return LabelOfField(pos); }

TSetFilterDlg::TSetFilterDlg(TFilterList& list, tables::FilterState state, QWidget* parent)
    : QDialog(parent), list_(list) {
  setObjectName("SetFilterDlg");
  setWindowTitle("Set Filter");
  all_ = new QListWidget(this);
  all_->setObjectName("AllFields_Lst");
  all_->setToolTip("All Fields That Can Be Used In Filters");
  used_ = new QListWidget(this);
  used_->setObjectName("UsedFields_Lst");
  used_->setToolTip("Fields Used In Filter");
  // The delegate reads the same list that the dialog changes, so a repaint shows the current
  // ticks. UpdateButtons asks for that repaint.
  used_->setItemDelegate(new TickDelegate(list_, used_));
  const tables::FieldKindSets& kinds = tables::Db().Kinds;
  // Offers only the positions that Sortable accepts. Each item keeps its field position in
  // Qt::UserRole for AddClick.
  for (int pos = tables::kFirstUserField; pos < tables::kRecordFieldCount; ++pos) {
    if (!Sortable(kinds, pos)) continue;
    auto* item = new QListWidgetItem(LabelOf(pos), all_);
    item->setData(Qt::UserRole, pos);
  }
  if (all_->count() > 0) all_->setCurrentRow(0);
  auto* allLbl = new QLabel("All Fields:", this);
  allLbl->setBuddy(all_);
  auto* usedLbl = new QLabel("Fields Used In Filter:", this);
  usedLbl->setBuddy(used_);

  auto button = [this](const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, this);
    b->setToolTip(hint);
    return b;
  };
  addBtn_ = button("&Add", "Add Field To Filter");
  removeBtn_ = button("&Remove", "Remove Field From Filter");
  removeAllBtn_ = button("Re&move All", "Remove All Fields From Filter");
  editBtn_ = button("&Edit", "Edit Filter For Selected Field");
  loadBtn_ = button("&Load", "Load From Filter Template");
  saveBtn_ = button("&Save", "Save As Filter Template");
  applyBtn_ = button("A&pply", "Close and Apply Filter - Use ONLY After You Have Modified The Filter");
  okBtn_ = button("&OK", "Close and Update Filter Scope");
  okBtn_->setDefault(true);
  auto* help = new QPushButton("&Help", this);

  auto* scopeBox = new QGroupBox("Filter Scope", this);
  scope_ = new QButtonGroup(this);
  auto* sl = new QVBoxLayout(scopeBox);
  const char* scopes[] = {"All Records", "Normal Filter", "Reversed Filter"};
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(scopes[i], scopeBox);
    scope_->addButton(r, i);
    sl->addWidget(r);
  }
  // Scope button ids 0 to 2 follow the FilterState values. The state passed in checks its button,
  // and Scope() converts the id back.
  scope_->button(int(state))->setChecked(true);
  auto* note = new QLabel(
      "Use it ONLY after you have modified the Filter and want the new filter to take effect or after Non-Stop "
      "Search.",
      this);
  note->setObjectName("Note_Lbl");
  note->setWordWrap(true);

  auto* middle = new QVBoxLayout;
  middle->addStretch();
  for (QPushButton* b : {addBtn_, removeBtn_, removeAllBtn_, editBtn_}) middle->addWidget(b);
  middle->addSpacing(8);
  middle->addWidget(loadBtn_);
  middle->addWidget(saveBtn_);
  middle->addStretch();
  auto* lists = new QGridLayout;
  lists->addWidget(allLbl, 0, 0);
  lists->addWidget(usedLbl, 0, 2);
  lists->addWidget(all_, 1, 0);
  lists->addLayout(middle, 1, 1);
  lists->addWidget(used_, 1, 2);
  auto* applyBox = new QHBoxLayout;
  applyBox->addWidget(applyBtn_);
  applyBox->addWidget(note, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(okBtn_);
  right->addWidget(help);
  right->addStretch();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(scopeBox);
  bottom->addLayout(applyBox, 1);
  bottom->addLayout(right);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);
  resize(520, 380);

  connect(addBtn_, &QPushButton::clicked, this, &TSetFilterDlg::AddClick);
  connect(all_, &QListWidget::itemDoubleClicked, this, &TSetFilterDlg::AddClick);
  connect(removeBtn_, &QPushButton::clicked, this, &TSetFilterDlg::RemoveClick);
  connect(removeAllBtn_, &QPushButton::clicked, this, &TSetFilterDlg::RemoveAllClick);
  connect(editBtn_, &QPushButton::clicked, this, &TSetFilterDlg::EditClick);
  connect(used_, &QListWidget::itemDoubleClicked, this, &TSetFilterDlg::EditClick);
  connect(loadBtn_, &QPushButton::clicked, this, &TSetFilterDlg::LoadClick);
  connect(saveBtn_, &QPushButton::clicked, this, &TSetFilterDlg::SaveClick);
  // Apply and OK both accept the dialog. applied_ tells the caller that Apply closed it.
  connect(applyBtn_, &QPushButton::clicked, this, [this] {
    applied_ = true;
    accept();
  });
  connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

  // The nested dialogs run through these members. By default the load runner gives the chosen file
  // name, or an empty string when cancelled.
  runFieldDialog = [](TFieldFilterDlg& d) { d.exec(); };
  runLoadDialog = [](TLoadFilterTemplateDlg& d) { return d.exec() == QDialog::Accepted ? d.SelectedFileName() : QString(); };
  FillUsed(0);
}

// With no button checked the id is -1, which is raised to state 0.
tables::FilterState TSetFilterDlg::Scope() const { return tables::FilterState(std::max(0, scope_->checkedId())); }

void TSetFilterDlg::FillUsed(int select) {
  used_->clear();
  for (int i = 0; i < list_.Count(); ++i) used_->addItem(LabelOf(list_.At(i).FieldPos));
  // The selection is clamped, so removing the last row selects the new last row.
  if (used_->count() > 0) used_->setCurrentRow(std::clamp(select, 0, used_->count() - 1));
  UpdateButtons();
}

void TSetFilterDlg::UpdateButtons() {
  editBtn_->setEnabled(used_->count() > 0);
  // Apply is enabled only while at least one condition is set.
  applyBtn_->setEnabled(list_.AnySet());
  used_->viewport()->update();
}

void TSetFilterDlg::AddClick() {
  QListWidgetItem* item = all_->currentItem();
  if (!item) return;
  const int pos = item->data(Qt::UserRole).toInt();
  // A field is never added twice. Choosing one already in the list does nothing.
  if (list_.IndexOfField(pos) >= 0) return;
  list_.AddCondition(pos);
  FillUsed(list_.Count() - 1);
}

void TSetFilterDlg::RemoveClick() {
  const int row = used_->currentRow();
  if (row < 0) return;
  list_.DeleteCondition(row);
  FillUsed(row);
}

void TSetFilterDlg::RemoveAllClick() {
  list_.Clear();
  FillUsed(0);
}

void TSetFilterDlg::EditClick() {
  const int row = used_->currentRow();
  if (row < 0 || row >= list_.Count()) return;
  TFieldFilterDlg dlg(list_, row, this);
  runFieldDialog(dlg);
  // The list is rebuilt whether the field dialog was accepted or not, so the row's tick matches
  // the condition.
  FillUsed(row);
}

void TSetFilterDlg::LoadClick() {
  TLoadFilterTemplateDlg dlg(FilterTemplates(), this);
  const QString file = runLoadDialog(dlg);
  if (!file.isEmpty()) {
    // The list is cleared before reading. If the template cannot be read, the user filter is
    // loaded again before the error is shown.
    list_.Clear();
    if (!list_.LoadFromFile(TTemplateList::ContentPath(file))) {
      list_.LoadUserFilter();
      Msg().Error(text::kLoadTemplateFailed);
    }
  }
  FillUsed(0);
}

void TSetFilterDlg::SaveClick() { SaveFilterAsTemplate(); }

// Asks for a template name. A cancelled or empty name, or one FilterTemplates() already holds,
// saves nothing and returns false. Otherwise the template is added and the index file written, and
// the result is false only when AddTemplate fails.
bool SaveFilterAsTemplate() {
  const std::optional<QString> name = Msg().InputQuery("Save Filter As Template", "Template Name:", QString());
  if (!name || name->isEmpty()) return false;
  if (FilterTemplates().FindTemplate(*name) != TTemplateList::kNotFound) {
    Msg().Error("Duplicate name - Template Not Saved!");
    return false;
  }
  if (!FilterTemplates().AddTemplate(*name)) return false;
  FilterTemplates().SaveIndex(Opt().SettingsFile(TFilterTemplateList::kIndexFile));
  return true;
}

}  // namespace quillary::selection
