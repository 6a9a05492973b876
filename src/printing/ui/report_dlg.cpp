/*
 * Implements the report definition dialog. It has five tabs of controls, built once, that load
 * from a TReportRec held by reference and write back to it when the dialog closes, when a job
 * starts and when a template is saved. included_ holds the included fields in order, with in-line
 * grouping and widths. ListBox2_ is rebuilt from it after every change, and its current row is the
 * index passed back to included_. units_ records which units the shown numbers are in, so each
 * switch converts them once. Buttons, radio groups and edits are also kept in lists so they can be
 * found by object name.
 */
#include "printing/ui/report_dlg.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QIcon>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include "printing/report_units.h"
#include "printing/ui/dialog_parts.h"
#include "printing/ui/page_pictures.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/rep_load_dlg.h"
#include "shell/messages.h"
#include "shell/text_helpers.h"
#include "shell/ui/qt_messages.h"

namespace quillary::printing {

namespace {

// An empty hook means the Qt dialog is used.
FontChooser& FontHook() {
  static FontChooser hook;
  return hook;
}
ColorChooser& ColorHook() {
  static ColorChooser hook;
  return hook;
}

// Style bits are 1 bold, 2 italic, 4 underline and 8 strikeout; style 5 opens the dialog bold and
// underlined.
std::optional<FontChoice> QtFontChoice(const FontChoice& initial, QWidget* parent) {
  QFont f(initial.name, initial.size);
  f.setBold(initial.style & 1);
  f.setItalic(initial.style & 2);
  f.setUnderline(initial.style & 4);
  f.setStrikeOut(initial.style & 8);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, f, parent, "Font", QFontDialog::ScalableFonts |
                                                                        QFontDialog::NonScalableFonts);
  if (!ok) return std::nullopt;
  FontChoice c;
  c.name = chosen.family();
  // pointSize() is not positive for a font sized in pixels, and then the original size is kept.
  c.size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.size;
  c.style = uint8_t((chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) | (chosen.underline() ? 4 : 0) |
                    (chosen.strikeOut() ? 8 : 0));
  return c;
}

// Stored colours are 0x00BBGGRR.
QColor ToQColor(uint32_t c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
// Red goes in the low byte: red 0x12, green 0x34 and blue 0x56 give 0x00563412.
uint32_t FromQColor(const QColor& c) { return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16); }

std::optional<uint32_t> QtColorChoice(uint32_t initial, QWidget* parent) {
  // An invalid colour means the dialog was cancelled.
  const QColor c = QColorDialog::getColor(ToQColor(initial), parent, "Color");
  if (!c.isValid()) return std::nullopt;
  return FromQColor(c);
}

const QString kNameInUse = "This Name Is Already In Use. Please Try Again.";

}  // namespace

void SetFontChooser(FontChooser chooser) { FontHook() = std::move(chooser); }
void SetColorChooser(ColorChooser chooser) { ColorHook() = std::move(chooser); }

// Only the low four bits count. Style 3 gives "Bold Italic " with its trailing space, and any
// value with all four bits clear gives "Regular".
QString FontStyleText(uint8_t style) {
  if ((style & 0x0F) == 0) return "Regular";
  QString s;
  if (style & 1) s += "Bold ";
  if (style & 2) s += "Italic ";
  if (style & 4) s += "Underline ";
  if (style & 8) s += "Strikeout";
  return s;
}

TReportDlg::TReportDlg(TReportRec& current, const QStringList& labels, std::vector<FieldClass> classes,
                       bool oneRecord, int64_t recordPosition, QWidget* parent)
    : QDialog(parent),
      current_(current),
      labels_(labels),
      included_(std::move(classes)),
      oneRecord_(oneRecord),
      recordPosition_(recordPosition) {
  setObjectName("ReportDlg");
  setWindowTitle(oneRecord ? "Print Report - One Record" : "Print Report");
  // Build creates every widget and fills buttons_, groups_ and edits_; LoadControls and the Button
  // lookups below depend on that.
  Build();
  // Opening: the label list, then the definition without conversions.
  for (const QString& l : labels_) ListBox1_->addItem(l);
  LoadControls();
  // Only a float, currency or BCD field can be totalled.
  bool numeric = false;
  for (int f = 0; f < kUserFields; ++f) numeric = numeric || included_.ClassOf(f) == FieldClass::Float;
  // Totals is only hidden; WriteControls still stores its index in the record.
  TotalRG_->setVisible(numeric);
}

// ================================================================= building

void TReportDlg::Build() {
  auto* outer = new QHBoxLayout(this);
  auto* left = new QVBoxLayout;
  PageControl1_ = new QTabWidget(this);
  PageControl1_->setObjectName("PageControl1");
  PageControl1_->addTab(BuildFieldsTab(), "Fields");
  PageControl1_->addTab(BuildOptionsTab(), "Options");
  PageControl1_->addTab(BuildPageTab(), "Page");
  PageControl1_->addTab(BuildFontsTab(), "Fonts");
  PageControl1_->addTab(BuildTitleTab(), "Title");
  left->addWidget(PageControl1_, 1);
  auto* bottom = new QHBoxLayout;
  // Every button made here goes into buttons_ so Button(name) can find it. autoDefault is off so
  // Enter in an edit does not press it.
  auto button = [this](const QString& name, const QString& text, const QString& hint = {}) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty()) b->setToolTip(hint);
    buttons_.push_back(b);
    return b;
  };
  QPushButton* prev = button("PrevBtn", "<< P&revious");
  QPushButton* next = button("NextBtn", "&Next >>");
  bottom->addStretch();
  bottom->addWidget(prev);
  bottom->addWidget(next);
  left->addLayout(bottom);
  outer->addLayout(left, 1);

  auto* column = new QVBoxLayout;
  QPushButton* close = button("CloseBtn", "&Close");
  QPushButton* help = button("HelpBtn", "&Help");
  QPushButton* print = button("PrintBtn", "&Print");
  QPushButton* select = button("SelectBtn", "S&elect");
  QPushButton* preview = button("PreviewBtn", "Pre&view");
  QPushButton* pdf = button("PdfBtn", "Print to P&DF...", "Print The Report Into A PDF File");
  QPushButton* load = button("LoadBtn", "&Load", "Load Report Template From Disk File");
  QPushButton* save = button("SaveBtn", "&Save", "Save Report Template To Disk File");
  for (QPushButton* b : {close, help, print, select, preview, pdf, load, save}) column->addWidget(b);
  column->addStretch();
  outer->addLayout(column);

  connect(prev, &QPushButton::clicked, this, [this] {
    // Previous and Next keep the index within 0..count-1; UpdateNavigation hides whichever button
    // has nowhere to go.
    PageControl1_->setCurrentIndex(std::max(0, PageControl1_->currentIndex() - 1));
  });
  connect(next, &QPushButton::clicked, this, [this] {
    PageControl1_->setCurrentIndex(std::min(PageControl1_->count() - 1, PageControl1_->currentIndex() + 1));
  });
  connect(PageControl1_, &QTabWidget::currentChanged, this, &TReportDlg::UpdateNavigation);
  // Close accepts, and done() writes the controls back, so every way of closing stores the edits
  // in current_.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
  connect(print, &QPushButton::clicked, this, [this] { StartJob(false); });
  connect(preview, &QPushButton::clicked, this, [this] { StartJob(true); });
  connect(pdf, &QPushButton::clicked, this, [this] {
    // The controls are written first so current_ matches the screen; the page values are read
    // fresh from the edits.
    WriteControls();
    StartReportPdf(Page(), current_, oneRecord_, recordPosition_);
  });
  // The result is ignored; the chosen printer stays in RunPrinter for later jobs.
  connect(select, &QPushButton::clicked, this, [this] { SelectPrinter(this); });
  connect(load, &QPushButton::clicked, this, &TReportDlg::LoadBtnClick);
  connect(save, &QPushButton::clicked, this, &TReportDlg::SaveBtnClick);
}

QWidget* TReportDlg::BuildFieldsTab() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* box = new QGroupBox("Data Fields:", page);
  v->addWidget(box);
  auto* g = new QGridLayout(box);
  ListBox1_ = new QListWidget(box);
  ListBox1_->setObjectName("ListBox1");
  ListBox2_ = new QListWidget(box);
  ListBox2_->setObjectName("ListBox2");
  auto* all = new QLabel("All Fields:", box);
  all->setBuddy(ListBox1_);
  auto* inc = new QLabel("Included Fields:", box);
  inc->setBuddy(ListBox2_);
  g->addWidget(all, 0, 0);
  g->addWidget(inc, 0, 2);
  g->addWidget(ListBox1_, 1, 0);
  g->addWidget(ListBox2_, 1, 2);
  auto* mid = new QVBoxLayout;
  // The buttons are added to the middle column in creation order, which becomes their
  // top-to-bottom order.
  auto button = [this, box, mid](const QString& name, const QString& text, const QString& hint) {
    auto* b = new QPushButton(text, box);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    b->setFixedWidth(40);
    buttons_.push_back(b);
    mid->addWidget(b);
    return b;
  };
  mid->addStretch();
  QPushButton* include = button("IncludeBtn", ">", "Include Selected Field");
  QPushButton* inLine = button("InLineBtn", "+>", "Include In The Same Line");
  QPushButton* incAll = button("IncAllBtn", ">>", "Include All Fields");
  QPushButton* exclude = button("ExcludeBtn", "<", "Exclude Selected Field");
  QPushButton* exAll = button("ExAllBtn", "<<", "Exclude All Fields");
  mid->addSpacing(8);
  QPushButton* up = button("MoveUpBtn", QString(QChar(0x25B2)), "Move Up");
  QPushButton* down = button("MoveDownBtn", QString(QChar(0x25BC)), "Move Down");
  mid->addStretch();
  g->addLayout(mid, 1, 1);
  auto* widthRow = new QHBoxLayout;
  widthRow->addStretch();
  WidthLbl_ = new QLabel("Width:", box);
  WidthLbl_->setObjectName("WidthLbl");
  FieldWidthEd_ = new TNumberEdit("FieldWidthEd", box);
  FieldWidthEd_->setToolTip("Selected Field Width in Units (only for Column Report Layout)");
  FieldWidthEd_->setFixedWidth(70);
  WidthLbl_->setBuddy(FieldWidthEd_);
  edits_.push_back(FieldWidthEd_);
  widthRow->addWidget(WidthLbl_);
  widthRow->addWidget(FieldWidthEd_);
  g->addLayout(widthRow, 2, 2);

  connect(include, &QPushButton::clicked, this, &TReportDlg::IncludeBtnClick);
  connect(inLine, &QPushButton::clicked, this, &TReportDlg::InLineBtnClick);
  connect(incAll, &QPushButton::clicked, this, &TReportDlg::IncAllBtnClick);
  connect(exclude, &QPushButton::clicked, this, &TReportDlg::ExcludeBtnClick);
  connect(exAll, &QPushButton::clicked, this, &TReportDlg::ExAllBtnClick);
  connect(up, &QPushButton::clicked, this, &TReportDlg::MoveUpBtnClick);
  connect(down, &QPushButton::clicked, this, &TReportDlg::MoveDownBtnClick);
  connect(ListBox1_, &QListWidget::currentRowChanged, this, &TReportDlg::UpdateButtons);
  // When the included row changes, the width editor is refreshed before the button states.
  connect(ListBox2_, &QListWidget::currentRowChanged, this, [this] {
    ShowWidth();
    UpdateButtons();
  });
  // textEdited fires only when the user types, not on setText, so ShowWidth filling the editor
  // writes no width back.
  connect(FieldWidthEd_, &QLineEdit::textEdited, this, &TReportDlg::FieldWidthEdChange);
  return page;
}

QWidget* TReportDlg::BuildOptionsTab() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* box = new QGroupBox("Report Options:", page);
  v->addWidget(box);
  auto* g = new QGridLayout(box);
  // Each group is recorded in groups_ for Group(name).
  auto group = [this, box](const QString& name, const QString& caption, const QStringList& items) {
    auto* r = new TRadioGroup(name, caption, items, box);
    groups_.push_back(r);
    return r;
  };
  LabelsRG_ = group("LabelsRG", "Field Names", {"Print Field Names", "Don't Print Field Names"});
  LayoutRG_ = group("LayoutRG", "Report Layout", {"Fields In Columns", "Fields In Rows"});
  GridRG_ = group("GridRG", "Grid", {"Print Grid", "Don't Print Grid"});
  RadioGroup1_ = group("RadioGroup1", "Units Of Measure", {"inches", "centimeters"});
  TotalRG_ = group("TotalRG", "Totals", {"Total Numeric Fields", "Don't Total Numeric Fields"});
  g->addWidget(LabelsRG_, 0, 0);
  g->addWidget(LayoutRG_, 0, 1);
  g->addWidget(GridRG_, 1, 0);
  g->addWidget(RadioGroup1_, 1, 1);
  g->addWidget(TotalRG_, 2, 0);
  g->setRowStretch(3, 1);
  connect(LayoutRG_, &TRadioGroup::Changed, this, &TReportDlg::LayoutChanged);
  connect(RadioGroup1_, &TRadioGroup::Changed, this, &TReportDlg::UnitsChanged);
  return page;
}

QWidget* TReportDlg::BuildPageTab() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* box = new QGroupBox("Page Settings:", page);
  v->addWidget(box);
  auto* g = new QGridLayout(box);
  auto edit = [this](const QString& name, QWidget* parent) {
    auto* e = new TNumberEdit(name, parent);
    e->setFixedWidth(110);
    edits_.push_back(e);
    return e;
  };
  auto* margins = new QGroupBox("Margins in Units", box);
  auto* mg = new QGridLayout(margins);
  LeftEd_ = edit("LeftEd", margins);
  RightEd_ = edit("RightEd", margins);
  TopEd_ = edit("TopEd", margins);
  BottomEd_ = edit("BottomEd", margins);
  int row = 0;
  // Each label is the buddy of its edit, so its mnemonic focuses that edit; rows 0 to 3 are Left,
  // Right, Top and Bottom.
  for (auto [text, e] : {std::pair{"Left:", LeftEd_}, {"Right:", RightEd_}, {"Top:", TopEd_}, {"Bottom:", BottomEd_}}) {
    auto* l = new QLabel(text, margins);
    l->setBuddy(e);
    mg->addWidget(l, row, 0);
    mg->addWidget(e, row++, 1);
  }
  auto* size = new QGroupBox("Page Size in Units", box);
  auto* sg = new QGridLayout(size);
  WidthEd_ = edit("WidthEd", size);
  HeightEd_ = edit("HeightEd", size);
  auto* wl = new QLabel("Width:", size);
  wl->setBuddy(WidthEd_);
  auto* hl = new QLabel("Height:", size);
  hl->setBuddy(HeightEd_);
  sg->addWidget(wl, 0, 0);
  sg->addWidget(WidthEd_, 0, 1);
  sg->addWidget(hl, 1, 0);
  sg->addWidget(HeightEd_, 1, 1);
  // ApplyPaperSize uses PaperSize to decide whether the chosen item fixes the width and height.
  SizeRG_ = new TRadioGroup("SizeRG", "", {"Letter", "Legal", "A4", "Envelope #10", "Custom"}, size);
  SizeRG_->setToolTip("Some Page Sizes may not be accepted by your Printer");
  SizeRG_->setFlat(true);
  groups_.push_back(SizeRG_);
  sg->addWidget(SizeRG_, 0, 2, 3, 1);
  PaperImg_ = new TPagePicture(TPagePicture::Kind::Paper, "PaperImg", size);
  sg->addWidget(PaperImg_, 2, 0, 1, 2, Qt::AlignCenter);
  OrientationRG_ = new TRadioGroup("OrientationRG", "Page Orientation", {"Portrait", "Landscape"}, box);
  groups_.push_back(OrientationRG_);
  OrientImg_ = new TPagePicture(TPagePicture::Kind::Orientation, "OrientImg", box);
  auto* orient = new QHBoxLayout;
  orient->addWidget(OrientationRG_);
  orient->addWidget(OrientImg_);
  g->addWidget(margins, 0, 0);
  g->addWidget(size, 0, 1, 2, 1);
  g->addLayout(orient, 1, 0);
  connect(SizeRG_, &TRadioGroup::Changed, this, &TReportDlg::ApplyPaperSize);
  // The orientation picture follows the radio group directly.
  connect(OrientationRG_, &TRadioGroup::Changed, OrientImg_, &TPagePicture::SetItem);
  return page;
}

QWidget* TReportDlg::BuildFontsTab() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* box = new QGroupBox("Fonts:", page);
  v->addWidget(box);
  auto* g = new QGridLayout(box);
  // These edits are read-only, so the font changes only through FontBtnClick.
  auto box3 = [this, box, g](const QString& name, const QString& caption, int row) {
    auto* e = new QLineEdit(box);
    e->setObjectName(name);
    e->setReadOnly(true);
    edits_.push_back(e);
    auto* l = new QLabel(caption, box);
    l->setBuddy(e);
    g->addWidget(l, row, 0);
    g->addWidget(e, row, 1);
    return e;
  };
  FontNameEd_ = box3("FontNameEd", "Font Name:", 0);
  FontStyleEd_ = box3("FontStyleEd", "Font Style:", 1);
  FontSizeEd_ = box3("FontSizeEd", "Font Size:", 2);
  auto* row = new QHBoxLayout;
  auto* font = new QPushButton("Change Font", box);
  font->setObjectName("FontBtn");
  font->setAutoDefault(false);
  auto* color = new QPushButton("Colo&r...", box);
  color->setObjectName("ColorBtn");
  color->setToolTip("Font Color");
  color->setAutoDefault(false);
  buttons_.push_back(font);
  buttons_.push_back(color);
  row->addWidget(font);
  row->addWidget(color);
  row->addStretch();
  g->addLayout(row, 3, 1);
  g->setRowStretch(4, 1);
  connect(font, &QPushButton::clicked, this, &TReportDlg::FontBtnClick);
  connect(color, &QPushButton::clicked, this, &TReportDlg::ColorBtnClick);
  return page;
}

QWidget* TReportDlg::BuildTitleTab() {
  auto* page = new QWidget;
  auto* v = new QVBoxLayout(page);
  auto* box = new QGroupBox("Report Title:", page);
  v->addWidget(box);
  auto* g = new QGridLayout(box);
  TitleEd_ = new QLineEdit(box);
  TitleEd_->setObjectName("TitleEd");
  edits_.push_back(TitleEd_);
  auto* l = new QLabel("Report Title:", box);
  l->setBuddy(TitleEd_);
  g->addWidget(l, 0, 0, 1, 2);
  g->addWidget(TitleEd_, 1, 0, 1, 2);
  TitleRG_ = new TRadioGroup("TitleRG", "Title Options", {"Print On First Page Only", "Print On All Pages"}, box);
  PageNumRG_ = new TRadioGroup("PageNumRG", "Page Numbers/Date",
                               {"Do Not Print", "Print At The Top", "Print At The Bottom"}, box);
  groups_.push_back(TitleRG_);
  groups_.push_back(PageNumRG_);
  g->addWidget(TitleRG_, 2, 0);
  g->addWidget(PageNumRG_, 2, 1);
  g->setRowStretch(3, 1);
  return page;
}

// ================================================================= loading

void TReportDlg::LoadControls() {
  // While loading_ is set, ShowWidth, UnitsChanged and LayoutChanged do nothing, so group changes
  // made while loading neither convert values nor overwrite the grid choice.
  loading_ = true;
  const TReportRec& r = current_;
  LabelsRG_->SetItemIndex(r.FieldNames);
  LayoutRG_->SetItemIndex(r.Layout);
  GridRG_->SetItemIndex(r.Grid);
  TotalRG_->SetItemIndex(r.Totals);
  // Grid applies only to the column layout (Layout 0), the same rule LayoutChanged enforces.
  GridRG_->setEnabled(r.Layout == 0);
  OrientationRG_->SetItemIndex(r.Orientation);
  OrientImg_->SetItem(r.Orientation);
  LeftEd_->setText(CleanNumberText(r.LeftMargin));
  RightEd_->setText(CleanNumberText(r.RightMargin));
  TopEd_->setText(CleanNumberText(r.TopMargin));
  BottomEd_->setText(CleanNumberText(r.BottomMargin));
  WidthEd_->setText(CleanNumberText(r.PageWidth));
  HeightEd_->setText(CleanNumberText(r.PageHeight));
  font_ = {r.FontName, r.FontStyle, r.FontSize};
  color_ = r.FontColor;
  ShowFont();
  PageNumRG_->SetItemIndex(r.PageNumbers);
  TitleEd_->setText(r.Title);
  TitleRG_->SetItemIndex(r.TitleOption);
  RadioGroup1_->SetItemIndex(r.Units);
  // units_ starts at the stored units, so UnitsChanged converts only on a real switch.
  units_ = r.Units;
  included_.FromReport(r);
  FillIncluded(0);
  SizeRG_->SetItemIndex(r.PaperSize);
  // When PaperSize gives a size for the stored paper item, this replaces the stored page width and
  // height with it.
  ApplyPaperSize(r.PaperSize);
  loading_ = false;
  // The selection and refresh calls come after loading_ is cleared, so ShowWidth really runs.
  if (ListBox1_->count() > 0) ListBox1_->setCurrentRow(0);
  PageControl1_->setCurrentIndex(0);
  UpdateNavigation();
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::ShowFont() {
  FontNameEd_->setText(font_.name);
  FontStyleEd_->setText(FontStyleText(font_.style));
  FontSizeEd_->setText(QString::number(font_.size));
  // A 12 by 12 swatch in the font colour becomes ColorBtn's icon; the null check covers a lookup
  // that finds no button.
  QPixmap swatch(12, 12);
  swatch.fill(ToQColor(color_));
  if (QPushButton* c = Button("ColorBtn")) c->setIcon(QIcon(swatch));
}

// Copies every control into current_. Margins and page size are stored as the text in their edits,
// and Units is the group index. included_ writes its fields last.
void TReportDlg::WriteControls() {
  TReportRec& r = current_;
  r.FieldNames = LabelsRG_->ItemIndex();
  r.Layout = LayoutRG_->ItemIndex();
  r.Grid = GridRG_->ItemIndex();
  r.Totals = TotalRG_->ItemIndex();
  r.LeftMargin = LeftEd_->text();
  r.RightMargin = RightEd_->text();
  r.TopMargin = TopEd_->text();
  r.BottomMargin = BottomEd_->text();
  r.PageWidth = WidthEd_->text();
  r.PageHeight = HeightEd_->text();
  r.PaperSize = SizeRG_->ItemIndex();
  r.Orientation = OrientationRG_->ItemIndex();
  r.FontName = font_.name;
  r.FontStyle = font_.style;
  r.FontSize = font_.size;
  r.FontColor = color_;
  r.PageNumbers = PageNumRG_->ItemIndex();
  r.Title = TitleEd_->text();
  r.TitleOption = TitleRG_->ItemIndex();
  r.Units = uint8_t(RadioGroup1_->ItemIndex());
  included_.ToReport(r);
}

void TReportDlg::done(int r) {
  // done runs for accept and reject alike, so the record always gets the edits.
  WriteControls();
  QDialog::done(r);
}

PageValues TReportDlg::Page() const {
  // Landscape is item 1 of the orientation group.
  return {LeftEd_->text(), RightEd_->text(), TopEd_->text(), BottomEd_->text(), WidthEd_->text(),
          HeightEd_->text(), OrientationRG_->ItemIndex() == 1};
}

// ============================================================ field lists

void TReportDlg::FillIncluded(int select) {
  // Blocking signals stops currentRowChanged while the list is rebuilt; callers run ShowWidth and
  // UpdateButtons themselves afterwards.
  const QSignalBlocker block(ListBox2_);
  ListBox2_->clear();
  for (const IncludedEntry& e : included_.Entries()) {
    // A field index past the label list shows an empty name; an in-line entry gets a "+ " prefix.
    const QString name = e.field < labels_.size() ? labels_[e.field] : QString();
    ListBox2_->addItem(e.inLine ? "+ " + name : name);
  }
  // select is clamped: 7 with three rows picks row 2, and a negative value picks row 0.
  if (ListBox2_->count() > 0) ListBox2_->setCurrentRow(std::clamp(select, 0, ListBox2_->count() - 1));
}

void TReportDlg::UpdateButtons() {
  const bool fields = included_.FieldCount() > 0;
  const bool any = included_.Count() > 0;
  Button("IncludeBtn")->setEnabled(fields);
  Button("IncAllBtn")->setEnabled(fields);
  for (const char* n : {"ExcludeBtn", "ExAllBtn", "SaveBtn", "MoveUpBtn", "MoveDownBtn"}) Button(n)->setEnabled(any);
  // Whether a field can join a line depends on both the included row and the field row.
  Button("InLineBtn")->setEnabled(any && included_.CanIncludeInLine(ListBox2_->currentRow(), ListBox1_->currentRow()));
  // The report job comes with report printing; until then nothing can start.
  const bool job = bool(InstalledReportJob());
  // Print, Preview and PDF need at least one included entry and an installed job.
  Button("PrintBtn")->setEnabled(any && job);
  Button("PreviewBtn")->setEnabled(any && job);
  Button("PdfBtn")->setEnabled(any && job);
}

void TReportDlg::UpdateNavigation() {
  const int i = PageControl1_->currentIndex();
  QPushButton* prev = Button("PrevBtn");
  QPushButton* next = Button("NextBtn");
  prev->setVisible(i > 0);
  next->setVisible(i < PageControl1_->count() - 1);
  // At either end, focus goes to the only navigation button still shown.
  if (i == 0) next->setFocus();
  else if (i == PageControl1_->count() - 1) prev->setFocus();
}

void TReportDlg::ShowWidth() {
  if (loading_) return;
  const int i = ListBox2_->currentRow();
  // Width applies only to a line's head entry, not an in-line one, and the editor is shown only in
  // column layout; the text is still filled for row layout.
  const bool head = i >= 0 && i < included_.Count() && !included_.At(i).inLine;
  const bool shown = head && LayoutRG_->ItemIndex() == 0;
  WidthLbl_->setVisible(shown);
  FieldWidthEd_->setVisible(shown);
  FieldWidthEd_->setText(head ? WidthText(included_.At(i).width) : QString());
}

void TReportDlg::IncludeBtnClick() {
  const int field = ListBox1_->currentRow();
  // The row is checked against included_.FieldCount, not the list widget's count.
  if (field < 0 || field >= included_.FieldCount()) return;
  // Include places the field relative to the included row and returns the row to select; the units
  // index is passed with it.
  FillIncluded(included_.Include(ListBox2_->currentRow(), field, RadioGroup1_->ItemIndex()));
  // The field selection moves on one, so repeated clicks include fields in order.
  if (field + 1 < ListBox1_->count()) ListBox1_->setCurrentRow(field + 1);
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::InLineBtnClick() {
  const int field = ListBox1_->currentRow();
  if (!included_.CanIncludeInLine(ListBox2_->currentRow(), field)) return;
  // The in-line entry is placed relative to the current included row, and the returned row becomes
  // the selection.
  FillIncluded(included_.IncludeInLine(ListBox2_->currentRow(), field));
  if (field + 1 < ListBox1_->count()) ListBox1_->setCurrentRow(field + 1);
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::IncAllBtnClick() {
  FillIncluded(included_.IncludeAll(RadioGroup1_->ItemIndex()));
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::ExcludeBtnClick() {
  // Exclude, MoveUp and MoveDown each return the row to select, which FillIncluded clamps.
  FillIncluded(included_.Exclude(ListBox2_->currentRow()));
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::ExAllBtnClick() {
  included_.Clear();
  FillIncluded(0);
  FieldWidthEd_->clear();
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::MoveUpBtnClick() {
  FillIncluded(included_.MoveUp(ListBox2_->currentRow()));
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::MoveDownBtnClick() {
  FillIncluded(included_.MoveDown(ListBox2_->currentRow()));
  UpdateButtons();
  ShowWidth();
}

void TReportDlg::FieldWidthEdChange(const QString& text) {
  const QString cut = CutToTwoDecimals(text);
  if (cut != text) {
    // setText puts the cursor at the end, so the old position is restored, limited to the
    // shortened text.
    const int pos = std::min<int>(FieldWidthEd_->cursorPosition(), int(cut.size()));
    FieldWidthEd_->setText(cut);
    FieldWidthEd_->setCursorPosition(pos);
  }
  // The width is stored for the current row even when the text was already valid.
  included_.SetWidth(ListBox2_->currentRow(), WidthFromText(cut));
}

// ============================================================ page, units

void TReportDlg::ApplyPaperSize(int item) {
  PaperImg_->SetItem(item);
  // When PaperSize gives a size, the width and height edits take it and become read-only with the
  // window background; otherwise they are editable on the normal base colour.
  const auto size = PaperSize(item, RadioGroup1_->ItemIndex());
  if (size) {
    WidthEd_->setText(GeneralNumber(size->first));
    HeightEd_->setText(GeneralNumber(size->second));
  }
  for (QLineEdit* e : {static_cast<QLineEdit*>(WidthEd_), static_cast<QLineEdit*>(HeightEd_)}) {
    e->setReadOnly(bool(size));
    QPalette p = e->palette();
    p.setColor(QPalette::Base, palette().color(size ? QPalette::Window : QPalette::Base));
    e->setPalette(p);
  }
}

void TReportDlg::UnitsChanged(int units) {
  // Ignored during loading or when the units have not changed.
  if (loading_ || units == units_) return;
  units_ = units;
  const bool toCm = units == 1;
  // Stored widths and all six page edits are converted; then, if ExactPaperAfterUnits gives values
  // for the chosen paper size, they replace the converted width and height.
  included_.ConvertUnits(toCm);
  for (QLineEdit* e : {LeftEd_, RightEd_, TopEd_, BottomEd_, WidthEd_, HeightEd_})
    e->setText(ConvertNumberText(e->text(), toCm));
  if (const auto exact = ExactPaperAfterUnits(SizeRG_->ItemIndex(), units)) {
    WidthEd_->setText(exact->first);
    HeightEd_->setText(exact->second);
  }
  ShowWidth();
}

void TReportDlg::LayoutChanged(int layout) {
  if (loading_) return;
  // Rows layout forces "Don't Print Grid" (index 1) and disables the group; Columns resets it to
  // "Print Grid" and enables it.
  GridRG_->SetItemIndex(layout == 1 ? 1 : 0);
  GridRG_->setEnabled(layout == 0);
  ShowWidth();
}

// ==================================================================== font

void TReportDlg::FontBtnClick() {
  const FontChooser& hook = FontHook();
  // The hook is used when set, so a chooser can be swapped in without a dialog.
  const auto chosen = hook ? hook(font_, this) : QtFontChoice(font_, this);
  if (!chosen) return;
  font_ = *chosen;
  ShowFont();
}

void TReportDlg::ColorBtnClick() {
  const ColorChooser& hook = ColorHook();
  const auto chosen = hook ? hook(color_, this) : QtColorChoice(color_, this);
  if (!chosen) return;
  color_ = *chosen;
  ShowFont();
}

// =============================================================== templates

void TReportDlg::SaveBtnClick() {
  TReportList list;
  // The list is read from disk each time, so entries already in the file are kept and checked for
  // name clashes.
  list.Load(ReportDatPath());
  QString name;
  while (true) {
    const std::optional<QString> answer = Msg().InputQuery("Save Report Template", "Enter Report Name:", "");
    if (!answer) return;
    name = *answer;
    // The loop ends only on a new non-empty name or a cancelled query; an empty name also gets the
    // name-in-use message.
    if (!name.isEmpty() && list.Find(name) < 0) break;
    Msg().Information(kNameInUse);
  }
  // The controls are written first so the template matches the screen, and current_ is updated
  // too.
  WriteControls();
  // The copy takes the new name, and current_ keeps its own.
  TReportRec saved(current_);
  saved.Name = name;
  list.Append(saved);
  list.Save(ReportDatPath());
}

void TReportDlg::LoadBtnClick() {
  TRepLoadDlg dialog(current_, ReportDatPath(), this);
  if (RunModal(dialog) != QDialog::Accepted) return;
  // The load dialog has already assigned the chosen template into current_; reloading resets every
  // control, the included list and the tab. Cancel changes nothing.
  LoadControls();
}

// ==================================================================== jobs

void TReportDlg::StartJob(bool preview) {
  // current_ is brought up to date before the job reads it.
  WriteControls();
  StartReportJob(Page(), current_, preview, oneRecord_, recordPosition_);
}

// ================================================================ lookups

QPushButton* TReportDlg::Button(const QString& name) const {
  // A linear search by object name; returns nullptr when no button has that name, and Group and
  // Edit below work the same way.
  for (QPushButton* b : buttons_)
    if (b->objectName() == name) return b;
  return nullptr;
}

TRadioGroup* TReportDlg::Group(const QString& name) const {
  for (TRadioGroup* g : groups_)
    if (g->objectName() == name) return g;
  return nullptr;
}

QLineEdit* TReportDlg::Edit(const QString& name) const {
  for (QLineEdit* e : edits_)
    if (e->objectName() == name) return e;
  return nullptr;
}

}  // namespace quillary::printing
