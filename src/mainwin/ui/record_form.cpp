// The record form: the designed pages with their labels and editors, the
// label popup, the page order, and the moves of values between the editors
// and a record table.
#include "mainwin/ui/record_form.h"

#include <QApplication>
#include <QFile>
#include <QFontDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "mainwin/color_scheme.h"
#include "mainwin/options_rules.h"
#include "mainwin/ui/color_dlg.h"
#include "mainwin/ui/editors/currency_edit.h"
#include "mainwin/ui/editors/date_edit.h"
#include "mainwin/ui/editors/edit_menu.h"
#include "mainwin/ui/editors/editor_support.h"
#include "platform/dbase/table.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/templates.h"
#include "shell/text_helpers.h"
#include "shell/ui/load_labels_dlg.h"

namespace quillary {

namespace {

// Texts of the form.
const QString kPageCaption = "Part %1";
const QString kLabelHint = "Click to Display Popup Menu";
const QString kChangeLabelCaption = "Change Label Text";
const QString kChangeLabelPrompt = "Enter New Text:";
const QString kEmptyLabel = "Empty Labels are not Allowed!";
const QString kDuplicateLabel = "Duplicate Labels are not Allowed!";
const QString kLoadTemplateFailed = "Error Loading Template.";
const QString kSaveTemplateCaption = "Save Labels As Template";
const QString kSaveTemplatePrompt = "Template Name:";
const QString kDuplicateTemplate = "Duplicate name - Template Not Saved!";
const QString kTemplateNotSaved = "Template Not Saved!";

using EdKind = FieldEditorKind;

// One designed field: n is its 1-based field number, and kDesign is indexed by n - 1, so entries
// must stay in n order; page indexes kRows, kind picks the editor MakeFieldEditor builds, and
// listNo is 0 for every entry that is not a lookup.
struct Design {
  int n;
  int page;  // 0-based design page
  EdKind kind;
  const char* label;
  int listNo;  // lookups: 1..5
};

// The designed layout, in field-number order.
const Design kDesign[TRecordForm::kFieldCount] = {
    {1, 0, EdKind::TitleCapture, "Title:", 0},
    {2, 0, EdKind::AddressCapture, "Address:", 0},
    {3, 0, EdKind::Lookup, "Category 1:", 1},
    {4, 0, EdKind::Lookup, "Category 2:", 2},
    {5, 0, EdKind::Line, "Keywords:", 0},
    {6, 0, EdKind::EMail, "EMail:", 0},
    {7, 0, EdKind::Lookup, "Type:", 3},
    {8, 0, EdKind::Date, "Date:", 0},
    {9, 0, EdKind::Phone, "Phone:", 0},
    {10, 0, EdKind::Logo, "Logo:", 0},
    {11, 1, EdKind::Line, "User Field 1:", 0},
    {12, 1, EdKind::Line, "User Field 2:", 0},
    {13, 1, EdKind::Lookup, "User Field 3:", 4},
    {14, 1, EdKind::Lookup, "User Field 4:", 5},
    {15, 1, EdKind::Memo, "Description:", 0},
    {16, 2, EdKind::Memo, "Notes:", 0},
    {17, 3, EdKind::Picture, "Picture:", 0},
};
// Must equal the number of page lists in kRows and exceed every page value in kDesign, since
// BuildForm builds and counts this many pages.
constexpr int kDesignPages = 4;

// Rows of each page: the field numbers side by side on one row.
const std::vector<std::vector<std::vector<int>>> kRows = {
    {{1}, {2}, {3, 4}, {5}, {6}, {7, 8}, {9}, {10}},
    {{11, 12}, {13, 14}, {15}},
    {{16}},
    {{17}},
};

// The find function's mark, whatever the scheme.
const QColor kRed(0xFF, 0, 0), kYellow(0xFF, 0xFF, 0), kGray(0x80, 0x80, 0x80);

// Turns the colour scheme's stored value for an element into a QColor; every scheme colour
// ApplyColors sets goes through here.
QColor Rgb(int element) { return QColor::fromRgb(Scheme().Rgb(element)); }

}  // namespace

// One built field, stored in slots_ at index n - 1; the slot owns its editor, while the label is
// parented to the page widget.
struct TRecordForm::Slot {
  QString defaultLabel;
  std::unique_ptr<FormFieldEditor> editor;
  QLabel* label = nullptr;
  QWidget* Widget() const { return editor->Widget(); }
  // True for the editor's own widget or any widget inside it, so focus and key events from an
  // inner input widget map back to the field; a null widget gives false.
  bool Holds(const QWidget* w) const { return w && (Widget() == w || Widget()->isAncestorOf(w)); }
};

// The saving hook pairs a wait cursor with its restore, so each call with true must be followed by
// one with false. The tab bar filter lets eventFilter see page drags, and colour requests from
// menus and editors reach ChangeColorOf through the ColorRequested signal.
TRecordForm::TRecordForm(RecordFormHost& host, QWidget* parent) : QWidget(parent), host_(host), saver_(host) {
  saver_.SetSavingHook([](bool saving) {
    if (saving) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  layout->addWidget(pages_);
  pages_->tabBar()->installEventFilter(this);
  connect(&SchemeChanges(), &SchemeNotifier::Changed, this, &TRecordForm::ApplyColors);
  connect(this, &TRecordForm::ColorRequested, this, &TRecordForm::ChangeColorOf);
}

TRecordForm::~TRecordForm() = default;

void TRecordForm::SetLookupFactory(LookupFactory factory) { lookupFactory_ = std::move(factory); }

// ------------------------------------------------------------------ building

void TRecordForm::BuildForm() {
  // Building happens once; later calls return at once.
  if (built_) return;
  built_ = true;

  // Text editors and lookup editors get separate menus, and both send their font and colour
  // requests to the same handlers.
  textMenu_ = new TEditMenu(TEditMenu::Variant::Text, this);
  listMenu_ = new TEditMenu(TEditMenu::Variant::Lookup, this);
  for (TEditMenu* menu : {textMenu_, listMenu_}) {
    connect(menu, &TEditMenu::FontRequested, this, &TRecordForm::ChangeFontOf);
    connect(menu, &TEditMenu::ColorRequested, this, &TRecordForm::ColorRequested);
  }
  // An edit-list request only goes out for a control inside a field whose list number is above 0;
  // the design gives list numbers 1 to 5.
  connect(listMenu_, &TEditMenu::EditListRequested, this, [this](QWidget* control) {
    if (const Slot* s = SlotHolding(control); s && s->editor->ListNumber() > 0)
      emit EditListRequested(s->editor->ListNumber());
  });

  // Each action works on popupLabel_, which OpenLabelPopup sets just before showing this menu.
  labelMenu_ = new QMenu(this);
  labelMenu_->setObjectName("PopupMenu4");
  labelMenu_->addAction("&Text...", this, [this] { ChangeLabelText(popupLabel_); });
  labelMenu_->addAction("&Color...", this, [this] { RunColorDialog(color_callers::Labels(), this); });
  labelMenu_->addAction("&Load From Template...", this, &TRecordForm::LoadLabelsFromTemplate);
  labelMenu_->addAction("&Save As Template...", this, &TRecordForm::SaveLabelsAsTemplate);

  // slots_ must be sized before BuildPage stores each slot at n - 1, and editorsPerPage_ must be
  // zeroed because BuildPage only increments it.
  slots_.resize(kFieldCount);
  editorsPerPage_.assign(kDesignPages, 0);
  for (int page = 0; page < kDesignPages; ++page) BuildPage(page);
  // The saver receives the editors in field-number order, skipping any field that was not built.
  std::vector<FieldEditor*> editors;
  for (const auto& s : slots_)
    if (s) editors.push_back(s->editor.get());
  saver_.SetEditors(std::move(editors));

  // A page without editors is not shown (every designed page has some).
  for (int page = kDesignPages - 1; page >= 0; --page)
    if (editorsPerPage_[size_t(page)] == 0) pages_->removeTab(page);

  // The label list: the designed captions where the user has none.
  QStringList& labels = Opt().LabelList;
  // A short label list is padded with the designed captions; for example, a list of 3 entries gets
  // the captions of fields 4 to 17. Entries beyond kFieldCount are kept.
  for (int i = int(labels.size()); i < kFieldCount; ++i) labels << QString(kDesign[i].label);
  // A blank entry falls back to the designed caption, so every field ends up with a visible label.
  for (int i = 0; i < kFieldCount; ++i)
    if (IsBlank(labels[i])) labels[i] = kDesign[i].label;

  // The date format list: one entry per date editor, with its field number.
  auto& formats = Opt().DateFormats;
  // Missing entries get code "0" and field -1. Each entry k is then tied to the k-th date editor
  // in build order, so the list's order follows the order of the pages and rows.
  if (formats.size() < dateEditors_.size()) formats.resize(dateEditors_.size(), DateFormatEntry{"0", -1});
  for (size_t k = 0; k < dateEditors_.size(); ++k) formats[k].field = dateEditors_[k]->Tag();

  // Fonts and colours are applied only now that every slot exists.
  ApplyFonts();
  ApplyColors();
}

// Each page is a four-column grid of label, editor, label and editor, where only the two editor
// columns stretch. The one setup object is reused, with n, kind and listNo overwritten before each
// editor is made.
void TRecordForm::BuildPage(int page) {
  auto* w = new QWidget;
  w->setObjectName(QString("TabSheet%1").arg(page + 1));
  w->setAutoFillBackground(true);
  auto* grid = new QGridLayout(w);
  grid->setContentsMargins(8, 8, 8, 8);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  FieldEditorSetup setup;
  setup.parent = w;
  setup.textMenu = textMenu_;
  setup.lookupMenu = listMenu_;
  setup.lookups = lookupFactory_;
  // While Busy() is true, editor changes do not emit Modified.
  setup.changed = [this] {
    if (!Busy()) emit Modified();
  };
  setup.fontRequested = [this](QWidget* editor) { ChangeFontOf(editor); };
  setup.colorRequested = [this](QWidget* editor) { emit ColorRequested(editor); };

  bool stretched = false;
  int row = 0;
  for (const auto& fields : kRows[size_t(page)]) {
    int col = 0;
    for (int n : fields) {
      const Design& d = kDesign[n - 1];
      auto slot = std::make_unique<Slot>();
      Slot& s = *slot;
      s.defaultLabel = d.label;
      setup.n = n;
      setup.kind = d.kind;
      setup.listNo = d.listNo;
      s.editor = MakeFieldEditor(setup);
      QWidget* editor = s.Widget();
      // Object names use n - 1, so field 1 becomes R0 and its label Label_R0.
      editor->setObjectName(QString("R%1").arg(n - 1));
      editor->installEventFilter(this);
      // Both the outer widget and a distinct inner input widget are filtered, so FocusIn and Tab
      // keys are caught whichever of them has the focus.
      if (s.editor->InputWidget() != editor) s.editor->InputWidget()->installEventFilter(this);
      // Date editors are collected in build order; this order is the index into the date format
      // list.
      if (auto* date = qobject_cast<TDateEdit*>(editor)) {
        dateEditors_.push_back(date);
        connect(date, &TDateEdit::DateFormatChanged, this, [this, date](int index) { RememberDateFormat(date, index); });
      }

      s.label = new QLabel(d.label, w);
      s.label->setObjectName(QString("Label_R%1").arg(n - 1));
      // eventFilter reads this property back to find the field from a clicked label.
      s.label->setProperty("tag", n);
      s.label->setToolTip(kLabelHint);
      s.label->setCursor(Qt::PointingHandCursor);
      s.label->setAutoFillBackground(true);
      s.label->setBuddy(editor);
      s.label->installEventFilter(this);

      // On a row of one field the editor spans columns 1 to 3. On a row of two, such as {3, 4},
      // the second label and editor go in columns 2 and 3.
      const bool big = d.kind == EdKind::Memo || d.kind == EdKind::Logo || d.kind == EdKind::Picture;
      const int span = fields.size() == 1 ? 3 : 1;
      if (big) {
        // A memo or picture alone on its row: the label above it, the
        // editor taking the room the page gives.
        grid->addWidget(s.label, row, 0, 1, 4);
        grid->addWidget(editor, row + 1, 0, 1, 4);
        grid->setRowStretch(row + 1, 1);
        // Memos and pictures take the spare height, so the empty stretch row below is not needed.
        stretched = true;
        ++row;
      } else {
        grid->addWidget(s.label, row, col, Qt::AlignVCenter | Qt::AlignLeft);
        grid->addWidget(editor, row, col + 1, 1, span);
      }
      col += 2;
      ++editorsPerPage_[size_t(page)];
      slots_[size_t(n - 1)] = std::move(slot);
    }
    ++row;
  }
  // With no stretching editor, an empty stretching row after the last row keeps the fields packed
  // at the top.
  if (!stretched) grid->setRowStretch(row, 1);
  // Captions run "Part 1" to "Part 4"; the page order file identifies each page by the last
  // character of its caption.
  pages_->addTab(w, kPageCaption.arg(page + 1));
}

// ------------------------------------------------------ labels, formats, looks

void TRecordForm::ApplyLabels() {
  // Labels are matched by field number, and a field beyond the list's end shows its designed
  // caption.
  const QStringList& labels = Opt().LabelList;
  for (const auto& s : slots_) {
    if (!s) continue;
    const int i = s->editor->FieldNumber() - 1;
    s->label->setText(i < labels.size() ? labels[i] : s->defaultLabel);
  }
  // LabelsChanged is emitted even when no text changed.
  emit LabelsChanged();
}

void TRecordForm::ApplyDateFormats() {
  const auto& formats = Opt().DateFormats;
  for (size_t k = 0; k < dateEditors_.size(); ++k) {
    if (!dateEditors_[k]) continue;
    bool ok = false;
    int index = k < formats.size() ? formats[k].code.toInt(&ok) : 0;
    if (!ok || index < 0 || index > 3) index = 0;
    dateEditors_[k]->SetDateFormatIndex(index);
  }
}

// Finds the editor's position k and grows the list to k + 1 with default entries if needed. It
// then stores the new index and field and saves the whole list.
void TRecordForm::RememberDateFormat(TDateEdit* editor, int index) {
  auto& formats = Opt().DateFormats;
  for (size_t k = 0; k < dateEditors_.size(); ++k) {
    if (dateEditors_[k] != editor) continue;
    if (formats.size() <= k) formats.resize(k + 1, DateFormatEntry{"0", -1});
    formats[k].code = QString::number(index);
    formats[k].field = editor->Tag();
  }
  Opt().SaveDateFormats();
  emit DateFormatsChanged();
}

// Editors whose font kind is None keep their own font; Memo editors get the memo font and every
// other editor gets the line font.
void TRecordForm::ApplyFonts() {
  const QFont line = ToQFont(Opt().LineEditFont);
  const QFont memo = ToQFont(Opt().MemoEditFont);
  for (const auto& s : slots_) {
    if (!s || s->editor->Font() == EditorFont::None) continue;
    s->Widget()->setFont(s->editor->Font() == EditorFont::Memo ? memo : line);
  }
}

// A widget that is not in any field, or is not a memo, edits the line font. The injected
// fontChooser_ replaces the font dialog when set.
void TRecordForm::ChangeFontOf(QWidget* editor) {
  const Slot* slot = SlotHolding(editor);
  const bool isMemo = slot && slot->editor->Font() == EditorFont::Memo;
  FontRecord& record = isMemo ? Opt().MemoEditFont : Opt().LineEditFont;
  std::optional<QFont> chosen;
  if (fontChooser_) {
    chosen = fontChooser_(ToQFont(record));
  } else {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, ToQFont(record), this);
    if (ok) chosen = f;
  }
  // Cancelling leaves the options untouched; otherwise the option record is changed and every
  // editor of that font kind is restyled.
  if (!chosen) return;
  record = ToFontRecord(*chosen);
  ApplyFonts();
}

// Checks are made in order: the highlighted field is red on yellow text, then disabled editors use
// the system base with grey text, then editors with text colours use the scheme. Any other enabled
// editor gets its current palette back unchanged. Labels, the tab widget, its bar and each page
// always take the scheme colours.
void TRecordForm::ApplyColors() {
  const QPalette system = QApplication::palette();
  for (const auto& s : slots_) {
    if (!s) continue;
    QPalette p = s->Widget()->palette();
    if (s->editor->FieldNumber() == highlighted_) {
      p.setColor(QPalette::Base, kRed);
      p.setColor(QPalette::Text, kYellow);
    } else if (!editorsEnabled_) {
      p.setColor(QPalette::Base, system.color(QPalette::Active, QPalette::Base));
      // The grey of disabled text, dark enough to read the record by.
      p.setColor(QPalette::Text, kGray);
    } else if (s->editor->HasTextColours()) {
      const bool memo = s->editor->Font() == EditorFont::Memo;
      p.setColor(QPalette::Base, Rgb(memo ? element::MemoBg : element::LineBg));
      p.setColor(QPalette::Text, Rgb(memo ? element::MemoText : element::LineText));
    }
    s->editor->SetPalette(p);

    QPalette lp = s->label->palette();
    lp.setColor(QPalette::WindowText, Rgb(element::LabelsText));
    lp.setColor(QPalette::Window, Rgb(element::LabelsBg));
    s->label->setPalette(lp);
  }
  for (QWidget* w : {static_cast<QWidget*>(pages_), static_cast<QWidget*>(pages_->tabBar())}) {
    QPalette pp = w->palette();
    pp.setColor(QPalette::Window, Rgb(element::FormPages));
    pp.setColor(QPalette::Button, Rgb(element::FormPages));
    w->setPalette(pp);
  }
  for (int i = 0; i < pages_->count(); ++i) {
    QPalette pp = pages_->widget(i)->palette();
    pp.setColor(QPalette::Window, Rgb(element::FormPages));
    pages_->widget(i)->setPalette(pp);
  }
}

// A memo field opens the multi-line colours. The currency test is on the widget passed itself, and
// every other widget, including one not in any field, opens the single-line colours.
void TRecordForm::ChangeColorOf(QWidget* editor) {
  const Slot* slot = SlotHolding(editor);
  if (slot && slot->editor->Font() == EditorFont::Memo) RunColorDialog(color_callers::MultiLine(), this);
  else if (qobject_cast<TCurrencyEdit*>(editor)) RunColorDialog(color_callers::Currency(), this);
  else RunColorDialog(color_callers::SingleLine(), this);
}

// The flag is kept so that later ApplyColors calls still paint disabled editors grey.
void TRecordForm::SetEditorsState(bool enabled) {
  editorsEnabled_ = enabled;
  for (const auto& s : slots_)
    if (s) s->editor->SetEditable(enabled);
  ApplyColors();
}

// ------------------------------------------------------------- label popup

void TRecordForm::OpenLabelPopup(int n, const QPoint& globalPos) {
  // A field number outside 1..kFieldCount opens nothing.
  if (n < 1 || n > kFieldCount) return;
  popupLabel_ = n;
  labelMenu_->popup(globalPos);
}

// The prompt starts from the field's current text, or empty if the list is short. The answer is
// reduced to one line, and a blank answer is refused.
void TRecordForm::ChangeLabelText(int n) {
  if (n < 1 || n > kFieldCount) return;
  QStringList& labels = Opt().LabelList;
  const std::optional<QString> answer =
      Msg().InputQuery(kChangeLabelCaption, kChangeLabelPrompt, labels.value(n - 1));
  if (!answer) return;
  const QString label = OneLineLabel(*answer);
  if (IsBlank(label)) {
    Msg().Error(kEmptyLabel);
    return;
  }
  // The new text is refused if any entry in the list matches it ignoring case; for example,
  // "title:" matches "Title:".
  for (const QString& l : labels)
    if (l.compare(label, Qt::CaseInsensitive) == 0) {
      Msg().Error(kDuplicateLabel);
      return;
    }
  // The list is changed before the labels are redrawn and saved, so both use the new text.
  labels[n - 1] = label;
  ApplyLabels();
  Opt().SaveLabels();
}

// The injected labelTemplateChooser_ replaces the dialog when set. A cancelled or empty choice
// does nothing, and a failed load shows an error without reapplying.
void TRecordForm::LoadLabelsFromTemplate() {
  std::optional<QString> file;
  if (labelTemplateChooser_) file = labelTemplateChooser_();
  else file = TLoadLabelsDlg::Execute(this);
  if (!file || file->isEmpty()) return;
  if (!LabelTemplates().LoadTemplateFile(*file)) {
    Msg().Error(kLoadTemplateFailed);
    return;
  }
  ApplyLabels();
  Opt().SaveLabels();
}

// A cancelled or empty name does nothing, and a name already in the list is refused.
void TRecordForm::SaveLabelsAsTemplate() {
  const std::optional<QString> name = Msg().InputQuery(kSaveTemplateCaption, kSaveTemplatePrompt, QString());
  if (!name || name->isEmpty()) return;
  TLabelTemplateList& list = LabelTemplates();
  if (list.FindTemplate(*name) != TTemplateList::kNotFound) {
    Msg().Error(kDuplicateTemplate);
    return;
  }
  // If AddTemplate fails, SaveIndex is not tried; either failure shows the same message.
  if (!list.AddTemplate(*name) || !list.SaveIndex(Opt().SettingsFile(kLabelTemplateIndexFile)))
    Msg().Error(kTemplateNotSaved);
}

// ---------------------------------------------------------- loading, saving

void TRecordForm::LoadFields(dbase::Table& table, bool fromTemplate) { saver_.LoadFields(table, fromTemplate); }

// These calls pass straight to saver_, which only gets its editors in BuildForm.
bool TRecordForm::SaveFields(dbase::Table& table) { return saver_.SaveFields(table); }

void TRecordForm::ClearFields() { saver_.ClearFields(); }

bool TRecordForm::IsFormBlank() const { return saver_.IsBlank(); }

// Date editors are checked in build order, and each one's page is shown while it is checked. On a
// refusal its page stays shown with the focus in the editor, and the remaining editors are not
// checked. After a passing check the previous page returns; an unknown page (-1) leaves the shown
// page alone.
bool TRecordForm::CheckDates() {
  for (const auto& d : dateEditors_) {
    if (!d) continue;
    // The editor's page is shown while it checks, so that a refused date
    // is on screen with the focus when its message appears.
    const int shown = pages_->currentIndex();
    const int page = PageOfField(d->Tag());
    if (page >= 0) pages_->setCurrentIndex(page);
    if (!d->CheckDate()) {
      d->setFocus(Qt::OtherFocusReason);
      return false;
    }
    pages_->setCurrentIndex(shown);
  }
  return true;
}

// Does nothing when no widget has the focus or the focus is outside every field.
void TRecordForm::CommitFocusedLookup() {
  if (const Slot* s = SlotHolding(QApplication::focusWidget())) s->editor->CommitTyped();
}

bool TRecordForm::SaveCurrentRecord() {
  // Commands leave the record without taking the focus from a lookup box.
  return saver_.SaveCurrentRecord([this] {
    // Typed lookup text is committed before the dates are checked, so the check runs on what is on
    // screen.
    CommitFocusedLookup();
    return CheckDates();
  });
}

bool TRecordForm::SaveCurrentRecordUnattended() {
  // The unattended save commits typed text but does not check dates, so no page switch or message
  // can appear.
  return saver_.SaveCurrentRecordUnattended([this] { CommitFocusedLookup(); });
}

// -------------------------------------------------------------- page order

QString TRecordForm::PageOrderFile() const {
  // The extension after the last dot becomes "tab", or ".tab" is appended when there is no dot;
  // for example, "books.dat" gives "books.tab" and "books" gives "books.tab".
  QString name = host_.DataFileName();
  const int dot = name.lastIndexOf('.');
  name = dot >= 0 ? name.left(dot + 1) + "tab" : name + ".tab";
  return Opt().SettingsFile(name);
}

// Builds one character per tab, in tab order; for example, pages shown as Part 3, Part 1, Part 2,
// Part 4 give "3124".
QString TRecordForm::PageOrder() const {
  QString order;
  for (int i = 0; i < pages_->count(); ++i) {
    const QString caption = pages_->tabText(i);
    if (!caption.isEmpty()) order += caption.back();
  }
  return order;
}

// A missing or unreadable file leaves the order as it is. Each character moves the tab whose
// caption ends with it to the next target place, and characters matching no tab are skipped.
// Tracing "3124": Part 3 moves from 2 to 0, and the other tabs are already in place.
void TRecordForm::ReadPageOrder() {
  QFile f(PageOrderFile());
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  const QString line = QString::fromUtf8(f.readLine()).trimmed();
  QTabBar* bar = pages_->tabBar();
  int target = 0;
  for (QChar c : line) {
    if (target >= pages_->count()) break;
    for (int i = 0; i < pages_->count(); ++i) {
      const QString caption = pages_->tabText(i);
      if (!caption.isEmpty() && caption.back() == c) {
        if (i != target) bar->moveTab(i, target);
        ++target;
        break;
      }
    }
  }
  // The first tab is shown after any reorder.
  pages_->setCurrentIndex(0);
}

// Writes the order as a single line ending in CR LF; if the file cannot be opened, nothing is
// written and nothing is reported.
void TRecordForm::WritePageOrder() const {
  QFile f(PageOrderFile());
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  f.write(PageOrder().toUtf8() + "\r\n");
}

// A negative index or a move onto itself does nothing. Otherwise the moved page is shown at its
// new place and the order is written at once.
void TRecordForm::MovePageByDrag(int from, int to) {
  if (from < 0 || to < 0 || from == to) return;
  pages_->tabBar()->moveTab(from, to);
  pages_->setCurrentIndex(to);
  WritePageOrder();
}

void TRecordForm::ShowPage(int index) {
  if (index < 0 || index >= pages_->count()) return;
  pages_->setCurrentIndex(index);
}

int TRecordForm::PageCount() const { return pages_->count(); }

// Maps a field to the tab index of its editor's parent page, giving -1 for an unknown field or a
// parent that is not a tab.
int TRecordForm::PageOfField(int n) const {
  const Slot* s = SlotOf(n);
  return s ? pages_->indexOf(s->Widget()->parentWidget()) : -1;
}

// Returns null for any n outside 1..kFieldCount, and for every n before BuildForm, when slots_ is
// still empty.
const TRecordForm::Slot* TRecordForm::SlotOf(int n) const {
  return n >= 1 && n <= kFieldCount && size_t(n) <= slots_.size() ? slots_[size_t(n - 1)].get() : nullptr;
}

// Scans the slots in field order and returns the first one holding the widget; a null widget gives
// null.
const TRecordForm::Slot* TRecordForm::SlotHolding(const QWidget* widget) const {
  for (const auto& s : slots_)
    if (s && s->Holds(widget)) return s.get();
  return nullptr;
}

// ------------------------------------------------------- highlight, access

void TRecordForm::HighlightField(int n, int start, int length) {
  // Shows the field's page, but moves the focus there only when the host reports the record is not
  // in use. Setting highlighted_ before ApplyColors paints this one field red, and any previous
  // highlight loses its colours. Only then is the start/length range selected in the editor.
  const Slot* s = SlotOf(n);
  if (!s) return;
  ShowPage(PageOfField(n));
  if (!host_.RecordInUse()) s->Widget()->setFocus(Qt::OtherFocusReason);
  highlighted_ = n;
  ApplyColors();
  s->editor->Highlight(start, length);
}

void TRecordForm::ClearHighlight() {
  // 0 means no field is highlighted, so no repaint is needed.
  if (highlighted_ == 0) return;
  highlighted_ = 0;
  ApplyColors();
}

// An unknown field gives null here and in Label, an empty string from FieldText, and no change
// from SetFieldText.
QWidget* TRecordForm::Editor(int n) const {
  const Slot* s = SlotOf(n);
  return s ? s->Widget() : nullptr;
}

QLabel* TRecordForm::Label(int n) const {
  const Slot* s = SlotOf(n);
  return s ? s->label : nullptr;
}

QString TRecordForm::FieldText(int n) const {
  const Slot* s = SlotOf(n);
  return s ? s->editor->Text() : QString();
}

void TRecordForm::SetFieldText(int n, const QString& text) {
  if (const Slot* s = SlotOf(n)) s->editor->SetText(text);
}

// ------------------------------------------------------------------ focus

bool TRecordForm::AcceptsFocus(int n) const {
  const Slot* s = SlotOf(n);
  if (!s) return false;
  const QWidget* e = s->Widget();
  // Both conditions must hold: the editor is enabled and its focus policy includes tab focus.
  return e->isEnabled() && (e->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

void TRecordForm::FocusFirstEditor() {
  // Focuses the lowest-numbered field on the current page that accepts focus; if none does, the
  // focus stays where it is.
  const int page = pages_->currentIndex();
  for (int n = 1; n <= kFieldCount; ++n)
    if (PageOfField(n) == page && AcceptsFocus(n)) {
      Editor(n)->setFocus(Qt::TabFocusReason);
      return;
    }
}

// Returns false for a widget outside the fields, so the Tab key goes on to Qt. Fields are searched
// further along the same page first, in field-number order.
bool TRecordForm::FocusStep(QWidget* from, bool forward) {
  const Slot* fromSlot = SlotHolding(from);
  if (!fromSlot) return false;
  const int current = fromSlot->editor->FieldNumber();
  const int count = pages_->count();
  int page = PageOfField(current);
  // Further on the same page, in field-number order.
  for (int n = current + (forward ? 1 : -1); n >= 1 && n <= kFieldCount; n += forward ? 1 : -1)
    if (PageOfField(n) == page && AcceptsFocus(n)) {
      Editor(n)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  // Then the next (previous) page's first (last) editor, round the pages.
  for (int step = 1; step <= count; ++step) {
    // Pages are walked in tab order, wrapping round. For example, with 4 tabs, backward from tab 0
    // gives ((0 - 1) % 4 + 4) % 4 = 3. The last step comes back to the starting page, so focus can
    // wrap to that page's first or last editor.
    const int p = ((page + (forward ? step : -step)) % count + count) % count;
    for (int k = 0; k < kFieldCount; ++k) {
      // Forward takes a page's lowest-numbered editor and backward its highest.
      const int n = forward ? k + 1 : kFieldCount - k;
      if (PageOfField(n) == p && AcceptsFocus(n)) {
        pages_->setCurrentIndex(p);
        Editor(n)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
  }
  return false;
}

bool TRecordForm::eventFilter(QObject* watched, QEvent* event) {
  // Page tabs dragged onto another tab with the left button.
  if (watched == pages_->tabBar()) {
    auto* bar = pages_->tabBar();
    // Only a left-button press starts a drag; any other press clears it.
    if (event->type() == QEvent::MouseButtonPress) {
      auto* me = static_cast<QMouseEvent*>(event);
      dragFrom_ = me->button() == Qt::LeftButton ? bar->tabAt(me->position().toPoint()) : -1;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(event);
      // A release on a different tab moves the page and swallows the event. Every other release
      // just ends the drag.
      if (me->button() == Qt::LeftButton && dragFrom_ >= 0) {
        const int to = bar->tabAt(me->position().toPoint());
        const int from = dragFrom_;
        dragFrom_ = -1;
        if (to >= 0 && to != from) {
          MovePageByDrag(from, to);
          return true;
        }
      }
      dragFrom_ = -1;
    }
    return QWidget::eventFilter(watched, event);
  }

  // A click on a label opens the label popup beside it.
  if (event->type() == QEvent::MouseButtonPress) {
    // The label's tag must be a valid field number whose slot owns this same label; any other
    // QLabel, whose tag reads as 0, is ignored. The menu opens 10 pixels in from the label's
    // top-left corner.
    if (auto* label = qobject_cast<QLabel*>(watched)) {
      const int n = label->property("tag").toInt();
      if (n >= 1 && n <= kFieldCount && Label(n) == label) {
        OpenLabelPopup(n, label->mapToGlobal(QPoint(10, 10)));
        return true;
      }
    }
  }

  if (event->type() == QEvent::FocusIn) {
    // The focus is reported for any part of an editor, and the event is not consumed.
    if (const Slot* s = SlotHolding(qobject_cast<QWidget*>(watched))) emit EditorFocused(s->editor->FieldNumber());
  }

  // Tab without Ctrl moves across the pages. Taken here, before the
  // editor sees the key: Qt's own focus chain also runs when a page is
  // hidden, and that must not switch pages.
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // Ctrl+Tab is left to Qt. Backtab, or Tab with Shift, moves backward, and the event only goes
    // on to the editor when FocusStep finds no target.
    if ((ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) && !(ke->modifiers() & Qt::ControlModifier)) {
      const bool forward = ke->key() == Qt::Key_Tab && !(ke->modifiers() & Qt::ShiftModifier);
      if (auto* w = qobject_cast<QWidget*>(watched); w && FocusStep(w, forward)) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quillary
