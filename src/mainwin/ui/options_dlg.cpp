/*
 * Builds the options dialog's pages from a TOptionsModel and writes each user change straight back
 * into that model through connected lambdas. Radio groups come from Radio, which also records each
 * group by its control name so Group and ShowUsers can find it later. The Show* methods redraw the
 * parts that depend on other model values: modem strings, labels, date fields, colour selection,
 * fonts and user controls. Tab changes pass through PageChanged, which asks the model before a
 * page may be entered. accept lets the directory edit and then the model's Close refuse, and
 * reject puts the colour scheme back.
 */
#include "mainwin/ui/options_dlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "mainwin/color_templates.h"
#include "mainwin/ui/color_grid.h"
#include "mainwin/ui/editors/editor_support.h"
#include "mainwin/ui/editors/text_edits.h"
#include "mainwin/ui/load_colors_dlg.h"
#include "shell/ui/load_labels_dlg.h"
#include "shell/ui/qt_messages.h"
#include "shell/ui/user_dialogs.h"

namespace quillary {

namespace {

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption, bool value,
                 std::function<void(bool)> set) {
  // The box is parented to the page, so the page owns it once the page is placed in the tab
  // widget.
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(name);
  c->setChecked(value);
  // The value is checked before this connect, so showing the stored value does not call set; only
  // later toggles reach the model. With the page as context, the connection ends when the page is
  // destroyed.
  QObject::connect(c, &QCheckBox::toggled, parent, std::move(set));
  return c;
}

QPushButton* Button(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(hint);
  // Inside a QDialog, push buttons default to auto-default, so Enter would press whichever one has
  // focus; turning it off leaves Enter to the dialog itself.
  b->setAutoDefault(false);
  return b;
}

QLineEdit* ReadOnlyEdit(QWidget* parent, const QString& name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  // Used for the font name, style and size fields, which only display what the font chooser
  // stored.
  e->setReadOnly(true);
  return e;
}

}  // namespace

TOptionsDlg::TOptionsDlg(TOptionsModel& model, QWidget* parent) : QDialog(parent), m_(model) {
  setObjectName("OptionsDlg");
  setWindowTitle(options_text::kCaption);
  // The hooks start out as the real dialogs. This one returns the label template's content file,
  // and an empty string counts as cancelled.
  chooseLabelTemplate = [this] { return TLoadLabelsDlg::Execute(this); };
  chooseFont = [this](const QFont& initial) -> std::optional<QFont> {
    bool ok = false;
    // getFont clears ok when the user cancels, and the hook then returns nullopt so the caller
    // keeps the old font.
    const QFont f = QFontDialog::getFont(&ok, initial, this);
    if (!ok) return std::nullopt;
    return f;
  };
  loadColorTemplate = [this] {
    TLoadColorsDlg dlg(this);
    // Only an accepted colour template dialog counts as loaded; any other result is reported as
    // nothing loaded.
    return dlg.exec() == QDialog::Accepted;
  };

  auto* v = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  // Every page's tab in sight: the dialog is as wide as they need.
  pages_->setUsesScrollButtons(false);
  const QStringList names = TOptionsModel::PageNames();
  // The order matters beyond the tab order: BuildUsers reads accessBox_ and the AccessMode_GB
  // group that BuildSecurity creates, and BuildData runs before BuildDate, so ShowLabels must cope
  // with dateFields_ still being null.
  const std::vector<QWidget*> built = {BuildUserInterface(), BuildModem(), BuildData(), BuildDate(),
                                       BuildColors(),        BuildFonts(), BuildSecurity(), BuildUsers()};
  // Page i is given names[i], so PageNames must list its names in the same order as the build
  // calls above.
  for (int i = 0; i < kOptionsPageCount; ++i) pages_->addTab(built[size_t(i)], names[i]);
  v->addWidget(pages_, 1);

  auto* row = new QHBoxLayout;
  auto* help = Button(this, "HelpBtn", "&Help", "Help");
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kOptionsHelpTopic); });
  prevBtn_ = Button(this, "PrevBtn", "<< &Previous", "Previous Page");
  nextBtn_ = Button(this, "NextBtn", "&Next >>", "Next Page");
  closeBtn_ = Button(this, "CloseBtn", "&Close", "Close and Save Options");
  // Previous and Next only ask for a tab change. PageChanged may refuse it, and UpdatePageButtons
  // hides each button at its end of the range.
  connect(prevBtn_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(shownPage_ - 1); });
  connect(nextBtn_, &QPushButton::clicked, this, [this] { pages_->setCurrentIndex(shownPage_ + 1); });
  // This goes to the overridden accept, so Close can still be refused by the directory check or by
  // the model.
  connect(closeBtn_, &QPushButton::clicked, this, &TOptionsDlg::accept);
  row->addWidget(help);
  row->addStretch();
  row->addWidget(prevBtn_);
  row->addWidget(nextBtn_);
  row->addWidget(closeBtn_);
  v->addLayout(row);

  connect(pages_, &QTabWidget::currentChanged, this, &TOptionsDlg::PageChanged);
  pages_->setCurrentIndex(0);
  // addTab already made page 0 current before currentChanged was connected, and setCurrentIndex(0)
  // emits nothing when the index is unchanged, so the buttons are set here directly.
  UpdatePageButtons();
}

QButtonGroup* TOptionsDlg::Group(const QString& name) const {
  // A linear search in creation order; a name never passed to Radio gives nullptr, and with
  // duplicate names the first group wins.
  for (const auto& [n, g] : groups_)
    if (n == name) return g;
  return nullptr;
}

QButtonGroup* TOptionsDlg::Radio(QWidget* parent, const QString& name, const QString& caption,
                                 const QStringList& items, int value, std::function<void(int)> set, int columns) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  auto* grid = new QGridLayout(box);
  auto* group = new QButtonGroup(box);
  // Buttons fill down each column first. For example, four COM ports in 2 columns give rows =
  // (4+1)/2 = 2, so items 0 and 1 go in column 0 and items 2 and 3 go in column 1.
  const int rows = (int(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], box);
    r->setObjectName(name + "_" + QString::number(i));
    // Each button's id is its item index, so the model's int value selects a button directly and
    // idClicked reports that index.
    group->addButton(r, i);
    grid->addWidget(r, i % rows, i / rows);
  }
  // A group taller than its items keeps them together at the top.
  grid->setRowStretch(rows, 1);
  // A value with no matching button leaves every button unchecked. setChecked does not emit
  // idClicked, so this does not call set.
  if (QAbstractButton* b = group->button(value)) b->setChecked(true);
  if (set) connect(group, &QButtonGroup::idClicked, this, std::move(set));
  // Kept so Group can find this group later by its control name.
  groups_.push_back({name, group});
  return group;
}

// --------------------------------------------------------------- pages

QWidget* TOptionsDlg::BuildUserInterface() {
  auto* p = new QWidget;
  auto* g = new QGridLayout(p);
  // Radio returns the group, and its first button's parent is the group box that has to be placed
  // in the layout.
  auto box = [](QButtonGroup* group) { return group->buttons().first()->parentWidget(); };
  // The six groups fill a 3-by-2 grid, three per column. The check boxes span both columns on row
  // 3, and row 4 stretches to hold everything at the top.
  g->addWidget(box(Radio(p, "MenusAndSpeedBars_GB", "Menus and Speed Bars",
                         {"Show Both Menus and Speed Bars", "Show Only Menus", "Show Only Speed Bars"},
                         m_.MenusAndSpeedBars, [this](int i) { m_.MenusAndSpeedBars = i; })),
               0, 0);
  g->addWidget(box(Radio(p, "LetterTabs_GB", "Letter Tabs (A..Z)", {"Use Letter Tabs", "Don't Use Letter Tabs"},
                         m_.LetterTabs, [this](int i) { m_.LetterTabs = i; })),
               1, 0);
  g->addWidget(box(Radio(p, "LTabsLoc_GB", "Letter Tabs Location", {"Center", "Right"}, m_.LetterTabsLocation,
                         [this](int i) { m_.LetterTabsLocation = i; })),
               2, 0);
  g->addWidget(box(Radio(p, "HintMessages_GB", "Hint Messages", {"Show Hint Messages", "Hide Hint Messages"},
                         m_.HintMessages, [this](int i) { m_.HintMessages = i; })),
               0, 1);
  g->addWidget(box(Radio(p, "SpeedBar_GB", "SpeedBar Location", {"Top", "Bottom"}, m_.SpeedBarLocation,
                         [this](int i) { m_.SpeedBarLocation = i; })),
               1, 1);
  g->addWidget(box(Radio(p, "Delete_GB", "Record Delete Mode", {"Ask User To Confirm", "Immediate Delete"},
                         m_.RecordDeleteMode, [this](int i) { m_.RecordDeleteMode = i; })),
               2, 1);
  auto* checks = new QGridLayout;
  checks->addWidget(Check(p, "Tips_CB", "Display Tips On Startup", m_.ShowTips, [this](bool b) { m_.ShowTips = b; }),
                    0, 0);
  checks->addWidget(Check(p, "Drop_CB", "Auto-Fill", m_.AutoFill, [this](bool b) { m_.AutoFill = b; }), 0, 1);
  checks->addWidget(Check(p, "Remind_CB", "Don't Display Reminders", m_.DontShowReminders,
                          [this](bool b) { m_.DontShowReminders = b; }),
                    1, 0);
  checks->addWidget(Check(p, "ShowTrayIcon_CB", "Display Tray Icon", m_.ShowTrayIcon,
                          [this](bool b) { m_.ShowTrayIcon = b; }),
                    1, 1);
  g->addLayout(checks, 3, 0, 1, 2);
  g->setRowStretch(4, 1);
  return p;
}

QWidget* TOptionsDlg::BuildModem() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("Modem:", p));
  ModemCB_ = new QComboBox(p);
  ModemCB_->setObjectName("ModemCB");
  ModemCB_->addItems(m_.ModemNames());
  // The combo's change signal is connected only at the end of this method, so choosing the stored
  // modem here does not call SelectModem.
  ModemCB_->setCurrentIndex(m_.ModemIndex());
  top->addWidget(ModemCB_, 1);
  v->addLayout(top);
  auto* groups = new QHBoxLayout;
  groups->addWidget(Radio(p, "COMPort_GB", "COM Port", {"COM 1", "COM 2", "COM 3", "COM 4"}, m_.ComPort,
                          [this](int i) { m_.ComPort = i; }, 2)
                        ->buttons()
                        .first()
                        ->parentWidget());
  groups->addWidget(Radio(p, "DialType_GB", "Dial Type", {"Tone", "Pulse"}, m_.DialType,
                          [this](int i) { m_.DialType = i; })
                        ->buttons()
                        .first()
                        ->parentWidget());
  v->addLayout(groups);
  // Each edit writes into one ModemStrings member through the pointer-to-member field, and is
  // capped at its own length limit.
  auto edit = [&](const QString& name, const QString& caption, int limit, QString ModemStrings::*field) {
    v->addWidget(new QLabel(caption, p));
    auto* e = new QLineEdit(p);
    e->setObjectName(name);
    e->setMaxLength(limit);
    e->setToolTip("Type it in or click on Modems...");
    // textEdited fires for typing only, not for setText, so ShowModem can refill the edits without
    // writing them back into the model.
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { m_.Modem.*field = t; });
    v->addWidget(e);
    return e;
  };
  ConfigEd_ = edit("ConfigEd", "Modem Configuration String:", kModemConfigMax, &ModemStrings::config);
  InitEd_ = edit("InitEd", "Modem Initialization String:", kModemInitMax, &ModemStrings::init);
  HangupEd_ = edit("HangupEd", "Modem Hangup String:", kModemHangupMax, &ModemStrings::hangup);
  v->addStretch();
  // Picking another modem lets the model select it first, and then redraws the three strings from
  // the model.
  connect(ModemCB_, &QComboBox::currentIndexChanged, this, [this](int i) {
    m_.SelectModem(i);
    ShowModem();
  });
  ShowModem();
  return p;
}

void TOptionsDlg::ShowModem() {
  // The strings can only be edited for a custom modem. For the others the edits are disabled and
  // given a grey background while still showing the model's strings.
  const bool custom = m_.CustomModem();
  for (auto [e, text] : {std::pair{ConfigEd_, m_.Modem.config}, std::pair{InitEd_, m_.Modem.init},
                         std::pair{HangupEd_, m_.Modem.hangup}}) {
    e->setText(text);
    e->setEnabled(custom);
    QPalette pal = e->palette();
    pal.setColor(QPalette::All, QPalette::Base, custom ? QColor(Qt::white) : QColor(192, 192, 192));
    e->setPalette(pal);
  }
}

QWidget* TOptionsDlg::BuildData() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  auto* box = new QGroupBox("Modify Labels", p);
  auto* g = new QGridLayout(box);
  g->addWidget(new QLabel("Labels:", box), 0, 0);
  Labels_Lst_ = new QListWidget(box);
  Labels_Lst_->setObjectName("Labels_Lst");
  Labels_Lst_->setToolTip("Click To Select Label");
  g->addWidget(Labels_Lst_, 1, 0, 4, 1);
  g->addWidget(new QLabel("New Label:", box), 0, 1);
  Label_Ed_ = new QLineEdit(box);
  Label_Ed_->setObjectName("Label_Ed");
  Label_Ed_->setToolTip("Enter New Label Here");
  g->addWidget(Label_Ed_, 1, 1);
  auto* update = Button(box, "Update_Btn", "Change", "Replace Selected Label");
  g->addWidget(update, 2, 1);
  auto* load = Button(box, "BitBtn3", "&Load", "Click here to Load Labels From A Template");
  auto* save = Button(box, "BitBtn4", "&Save", "Click here to Save Labels As A Template");
  auto* tl = new QHBoxLayout;
  tl->addWidget(load);
  tl->addWidget(save);
  g->addLayout(tl, 3, 1);
  g->setRowStretch(4, 1);
  v->addWidget(box, 1);
  v->addWidget(Radio(p, "DataFile_GB", "Initial Data File", {"Load Default File", "Load Last Used File"},
                     m_.InitialDataFile, [this](int i) { m_.InitialDataFile = i; })
                   ->buttons()
                   .first()
                   ->parentWidget());
  connect(Labels_Lst_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 comes when the list is cleared and is ignored. Otherwise the label text is copied
    // into the edit so it can be changed.
    if (row >= 0) Label_Ed_->setText(m_.Labels().value(row));
  });
  connect(update, &QPushButton::clicked, this, [this] {
    // A row counts only when an item is both current and selected; otherwise -1 is passed and
    // ChangeLabel decides. The list is redrawn only when ChangeLabel returns true.
    const int row = Labels_Lst_->currentItem() && Labels_Lst_->currentItem()->isSelected() ? Labels_Lst_->currentRow()
                                                                                            : -1;
    if (m_.ChangeLabel(row, Label_Ed_->text())) ShowLabels(row);
  });
  connect(load, &QPushButton::clicked, this, [this] {
    const QString file = chooseLabelTemplate ? chooseLabelTemplate() : QString();
    // An empty file name means cancelled, and nothing changes. After a load the date page is
    // redrawn as well, because its field captions come from the labels.
    if (!file.isEmpty() && m_.LoadLabelTemplate(file)) {
      ShowLabels(Labels_Lst_->currentRow());
      ShowDateField(dateField_);
    }
  });
  connect(save, &QPushButton::clicked, this, [this] { m_.SaveLabelTemplate(); });
  // No row is selected at first. At this point dateFields_ is still null, so only the list is
  // filled.
  ShowLabels(-1);
  return p;
}

void TOptionsDlg::ShowLabels(int select) {
  // The blocker keeps clear, addItems and setCurrentRow from emitting currentRowChanged, which
  // would otherwise overwrite the text the user typed in Label_Ed_.
  const QSignalBlocker quiet(Labels_Lst_);
  Labels_Lst_->clear();
  Labels_Lst_->addItems(m_.Labels());
  // A select value outside the list, such as -1, leaves no current row.
  if (select >= 0 && select < Labels_Lst_->count()) Labels_Lst_->setCurrentRow(select);
  // The date fields are named by their labels.
  if (dateFields_) {
    const QStringList names = m_.DateFieldNames();
    // Buttons are renamed by index; a name with no button of its own is skipped.
    for (int i = 0; i < names.size(); ++i)
      if (QAbstractButton* b = dateFields_->button(i)) b->setText(names[i]);
  }
}

QWidget* TOptionsDlg::BuildDate() {
  auto* p = new QWidget;
  auto* h = new QHBoxLayout(p);
  // The field group starts on field 0 and the format group on field 0's format. A field click
  // moves both to that field, and a format click stores the format for dateField_.
  dateFields_ = Radio(p, "DateFields_GB", "Date Fields", m_.DateFieldNames(), 0, [this](int i) { ShowDateField(i); });
  dateFormat_ = Radio(p, "DateFormat_GB", "Date Format", {"MM/DD/YYYY", "DD/MM/YYYY", "YYYY/MM/DD", "YYYY"},
                      m_.DateFormat(0), [this](int f) { m_.SetDateFormat(dateField_, f); });
  // The group box is reached through the group's own parent instead of its first button, because
  // with no date field names the group has no buttons.
  dateFieldsBox_ = dateFields_->parent() ? qobject_cast<QWidget*>(dateFields_->parent()) : nullptr;
  dateFormatBox_ = qobject_cast<QWidget*>(dateFormat_->parent());
  h->addWidget(dateFieldsBox_, 1);
  h->addWidget(dateFormatBox_, 1);
  // With no date fields there is nothing to choose, so both boxes are disabled.
  const bool any = !m_.DateFieldNames().isEmpty();
  dateFieldsBox_->setEnabled(any);
  dateFormatBox_->setEnabled(any);
  return p;
}

void TOptionsDlg::ShowDateField(int i) {
  // Later format clicks are stored against this field. Checking buttons programmatically emits no
  // idClicked, so this does not loop back here.
  dateField_ = i;
  if (QAbstractButton* b = dateFields_->button(i)) b->setChecked(true);
  if (QAbstractButton* b = dateFormat_->button(m_.DateFormat(i))) b->setChecked(true);
}

QWidget* TOptionsDlg::BuildColors() {
  auto* p = new QWidget;
  auto* g = new QGridLayout(p);
  g->addWidget(new QLabel("Application Elements:", p), 0, 0);
  g->addWidget(new QLabel("Colors:", p), 0, 1);
  Elements_Lst_ = new QListWidget(p);
  Elements_Lst_->setObjectName("Elements_Lst");
  Elements_Lst_->setToolTip("Click to select the list element");
  Elements_Lst_->addItems(ColorElementNames());
  g->addWidget(Elements_Lst_, 1, 0, 2, 1);
  Color_Lst_ = new TColorGrid(p);
  Color_Lst_->setObjectName("Color_Lst");
  Color_Lst_->setToolTip("Click to select a Color");
  g->addWidget(Color_Lst_, 1, 1, Qt::AlignTop | Qt::AlignHCenter);
  auto* load = Button(p, "BitBtn1", "&Load", "Click here to Load Color Template");
  auto* save = Button(p, "BitBtn2", "&Save", "Click here to Save Color Template");
  auto* row = new QHBoxLayout;
  row->addWidget(load);
  row->addWidget(save);
  g->addLayout(row, 2, 1, Qt::AlignBottom);
  g->setColumnStretch(0, 1);
  g->setRowStretch(1, 1);
  connect(Elements_Lst_, &QListWidget::currentRowChanged, this, &TOptionsDlg::ShowElement);
  // A colour click is stored for the current element. The grid's selection is then read back from
  // Scheme(), showing element 0 when no row is current.
  connect(Color_Lst_, &TColorGrid::ColorClicked, this, [this](int color) {
    const int n = Elements_Lst_->currentRow();
    if (n >= 0) SetSchemeElement(n, color);
    Color_Lst_->SetSelected(Scheme().Element(std::max(0, n)));
  });
  connect(load, &QPushButton::clicked, this, [this] {
    if (loadColorTemplate && loadColorTemplate()) {
      Elements_Lst_->setCurrentRow(0);
      // setCurrentRow(0) emits nothing when row 0 is already current, so the grid is refreshed
      // explicitly after a load.
      ShowElement(0);
    }
  });
  connect(save, &QPushButton::clicked, this, [] { SaveSchemeAsTemplate(); });
  Elements_Lst_->setCurrentRow(0);
  ShowElement(0);
  return p;
}

void TOptionsDlg::ShowElement(int n) {
  // A negative row, which means no current element, leaves the grid as it is.
  if (n >= 0) Color_Lst_->SetSelected(Scheme().Element(n));
}

QWidget* TOptionsDlg::BuildFonts() {
  auto* p = new QWidget;
  auto* f = new QFormLayout(p);
  FontComponent_CB_ = new QComboBox(p);
  FontComponent_CB_->setObjectName("FontComponent_CB");
  // Each combo index is also the index into m_.Fonts, so this list's order must match the model's
  // font records.
  FontComponent_CB_->addItems({"Record Buttons", "One-Line Edit Fields", "Multi-Line Edit Fields"});
  f->addRow("Component", FontComponent_CB_);
  FontEd_ = ReadOnlyEdit(p, "FontEd");
  StyleEd_ = ReadOnlyEdit(p, "StyleEd");
  SizeEd_ = ReadOnlyEdit(p, "SizeEd");
  f->addRow("Font Name:", FontEd_);
  f->addRow("Font Style:", StyleEd_);
  f->addRow("Font Size:", SizeEd_);
  auto* change = Button(p, "FontBtn", "Change Font", "Select Font");
  f->addRow(QString(), change);
  connect(FontComponent_CB_, &QComboBox::currentIndexChanged, this, &TOptionsDlg::ShowFont);
  connect(change, &QPushButton::clicked, this, [this] {
    // A combo index of -1 is clamped to 0, so the first record is used. On cancel (nullopt) the
    // record stays as it was.
    FontRecord& r = m_.Fonts[size_t(std::max(0, FontComponent_CB_->currentIndex()))];
    if (!chooseFont) return;
    if (const std::optional<QFont> chosen = chooseFont(ToQFont(r))) {
      r = ToFontRecord(*chosen);
      ShowFont();
    }
  });
  ShowFont();
  return p;
}

void TOptionsDlg::ShowFont() {
  // Shows the stored record for the chosen component; the three edits are read-only, so only
  // Change Font can change it.
  const FontRecord& r = m_.Fonts[size_t(std::max(0, FontComponent_CB_->currentIndex()))];
  FontEd_->setText(r.Name());
  StyleEd_->setText(FontStyleText(r.Style()));
  SizeEd_->setText(QString::number(r.Size()));
}

QWidget* TOptionsDlg::BuildSecurity() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  v->addWidget(Radio(p, "Password_GB", "Password", {"Password Required", "Password Not Required"}, m_.PasswordMode,
                     [this](int i) { m_.PasswordMode = i; })
                   ->buttons()
                   .first()
                   ->parentWidget());
  // The box is kept so ShowUsers can enable it only when accounts are in use.
  accessBox_ = Radio(p, "AccessMode_GB", "Public Files Access Rights (All Users)",
                     {"As Specified In Accounts", "Read and Write", "Read Only", "None"}, m_.PublicAccess,
                     [this](int i) { m_.PublicAccess = i; })
                   ->buttons()
                   .first()
                   ->parentWidget();
  v->addWidget(accessBox_);
  v->addWidget(new QLabel("Data Root Directory:", p));
  DataDir_Ed_ = new TDirEdit(p);
  DataDir_Ed_->setObjectName("DataDir_Ed");
  // The text is set before textChanged is connected; after that, every change, typed or set, is
  // written into m_.DataRoot.
  DataDir_Ed_->setText(m_.DataRoot);
  connect(DataDir_Ed_, &QLineEdit::textChanged, this, [this](const QString& t) { m_.DataRoot = t; });
  v->addWidget(DataDir_Ed_);
  v->addStretch();
  return p;
}

QWidget* TOptionsDlg::BuildUsers() {
  auto* p = new QWidget;
  auto* v = new QVBoxLayout(p);
  v->addWidget(Radio(p, "UserCount_GB", "Users Count", {"1-User System", "Multi-User System"}, m_.UserCount,
                     [this](int i) {
                       // The model handles the change first, then the dependent controls are
                       // redrawn from it.
                       m_.SetUserCount(i);
                       ShowUsers();
                     })
                   ->buttons()
                   .first()
                   ->parentWidget());
  UserAccts_Btn_ = Button(p, "UserAccts_Btn", "&User Accounts", "View or Modify User Accounts");
  connect(UserAccts_Btn_, &QPushButton::clicked, this, [this] { RunUserAccounts(this); });
  v->addWidget(UserAccts_Btn_, 0, Qt::AlignLeft);
  v->addStretch();
  // This needs accessBox_ and the AccessMode_GB group, which BuildSecurity has already made
  // because the constructor builds the pages in that order.
  ShowUsers();
  return p;
}

void TOptionsDlg::ShowUsers() {
  const bool multi = m_.AccountsEnabled();
  // The accounts button and the public access box only make sense when the model reports accounts
  // enabled.
  UserAccts_Btn_->setEnabled(multi);
  accessBox_->setEnabled(multi);
  // Re-checks the access button from m_.PublicAccess so the box shows the model's current value
  // after a user-count change.
  if (QAbstractButton* b = Group("AccessMode_GB")->button(m_.PublicAccess)) b->setChecked(true);
}

// ------------------------------------------------------- page movement

void TOptionsDlg::PageChanged(int page) {
  // Snapping back below emits currentChanged again, and this flag makes that nested call return at
  // once.
  if (revertingPage_) return;
  // For example, from page 1 a click on a tab the model refuses beeps and returns the tab bar to
  // page 1, leaving shownPage_ unchanged.
  if (!m_.MayEnter(page)) {
    EditorBeep();
    revertingPage_ = true;
    pages_->setCurrentIndex(shownPage_);
    revertingPage_ = false;
    return;
  }
  shownPage_ = page;
  UpdatePageButtons();
}

void TOptionsDlg::UpdatePageButtons() {
  prevBtn_->setVisible(shownPage_ > 0);
  // Next is hidden from m_.LastPage() on, which is the model's limit rather than the tab count.
  nextBtn_->setVisible(shownPage_ < m_.LastPage());
}

// ------------------------------------------------------------- closing

void TOptionsDlg::accept() {
  // The directory edit's own check comes first, as when it is left.
  if (DataDir_Ed_->text() != Opt().DataRoot && !DataDir_Ed_->CheckDirectory()) return;
  // The directory check runs only when the typed root differs from the stored one. Either check
  // can refuse, leaving the dialog open, so exec returns Accepted only after Close has succeeded.
  if (!m_.Close()) return;
  QDialog::accept();
}

void TOptionsDlg::reject() {
  // Model values edited on other pages are left as they are here. Only the colour scheme, which
  // changes as each colour is clicked, is put back.
  m_.RestoreScheme();
  QDialog::reject();
}

}  // namespace quillary
