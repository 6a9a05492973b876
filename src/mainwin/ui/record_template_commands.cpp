/*
 * Lets the user pick a template for new records, replace the shown record with a template, or save
 * the shown record as one. The chosen name is kept in templateName_, which FillNewRecord and
 * FillRecord read later. Every load goes through RecordTemplates::GotoTemplate, which places the
 * database's copy buffer on the named template. The form or a target table then reads from that
 * buffer. The menus are cleared and refilled each time they open. Clicks are ignored while the hub
 * is busy.
 */
#include "mainwin/ui/record_template_commands.h"

#include <QMenu>
#include <QToolButton>

#include "mainwin/hub.h"
#include "mainwin/ui/record_form.h"
#include "mainwin/ui/record_template_form.h"
#include "shell/clock.h"
#include "tables/database.h"
#include "tables/field_kinds.h"

#include <algorithm>

namespace quillary {

TRecordTemplateCommands::TRecordTemplateCommands(Hub& hub, TRecordForm& form, QWidget* window,
                                                 QWidget* buttonParent)
    : QObject(window), hub_(hub), form_(form), window_(window) {
  // The names must be loaded before templates_ is built, because RecordTemplates is handed names_
  // as its list.
  names_.Load();
  templates_ = std::make_unique<RecordTemplates>(names_, hub_.Database().CopyBuffer);
  button_ = new QToolButton(buttonParent);
  button_->setObjectName("TemplateBtn");
  button_->setText(TRecordTemplateList::kBlank);
  button_->setToolTip("Left Click - Template For New Records; Right Click - Menu");
  // NoFocus keeps the focus on the form's editor when the button is clicked.
  button_->setFocusPolicy(Qt::NoFocus);
  button_->setContextMenuPolicy(Qt::CustomContextMenu);
  button_->setMinimumWidth(80);
  menu_ = new QMenu(window);
  menu_->setObjectName("TemplateMenu");
  rmenu_ = new QMenu(window);
  rmenu_->setObjectName("TemplateRMenu");
  // A left click opens the template menu just below the button, at y equal to the button's height.
  connect(button_, &QToolButton::clicked, this, [this] {
    if (!hub_.IsBusy()) PrepareTemplateMenu()->popup(button_->mapToGlobal(QPoint(0, button_->height())));
  });
  connect(button_, &QToolButton::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!hub_.IsBusy()) PrepareTemplateRMenu()->popup(button_->mapToGlobal(p));
  });
  Rebuild();
}

TRecordTemplateCommands::~TRecordTemplateCommands() = default;

void TRecordTemplateCommands::Load(const QString& name, bool replace) {
  // A new record starts blank already; "Blank" clears a replaced one.
  switch (templates_->GotoTemplate(name)) {
    case RecordTemplates::Use::Blank:
      if (replace) form_.ClearFields();
      break;
    // Passing true marks this as a template load, so a stored template date marker becomes today
    // in the form.
    case RecordTemplates::Use::Positioned: form_.LoadFields(hub_.Database().CopyBuffer, true); break;
    case RecordTemplates::Use::Missing: break;  // the error was shown
  }
}

void TRecordTemplateCommands::FillNewRecord() {
  // Nothing is loaded when no template is chosen, or when the chosen name is no longer in names_.
  if (templateName_ != TRecordTemplateList::kBlank && names_.Find(templateName_) != TRecordTemplateList::kNotFound)
    Load(templateName_, false);
}

void TRecordTemplateCommands::FillRecord(dbase::Table& target) {
  if (templateName_ == TRecordTemplateList::kBlank || names_.Find(templateName_) == TRecordTemplateList::kNotFound)
    return;
  // Blank or Missing leaves target as it already is.
  if (templates_->GotoTemplate(templateName_) != RecordTemplates::Use::Positioned) return;
  dbase::Table& c = hub_.Database().CopyBuffer;
  // Only fields that both tables have are copied. For example, a 19-field target and an 18-field
  // copy buffer give last = 18.
  const int last = std::min(target.FieldCount(), c.FieldCount());
  const QDate today = Today();
  // Fields below kFirstUserField are never touched.
  for (int f = tables::kFirstUserField; f < last; ++f) {
    // Today is read once, so every date field of the record uses the same day.
    if (c.Field(f).kind == dbase::FieldKind::Date) target.SetDate(f, TemplateDateValue(c.AsDate(f), today));
    else target.CopyField(f, c, f);
  }
}

bool TRecordTemplateCommands::CanSave() const {
  // The templates live in the copy buffer, so saving needs both an open database and an open copy
  // buffer.
  return hub_.DatabaseOpened() && hub_.Database().CopyBuffer.IsOpen();
}

void TRecordTemplateCommands::SaveRecord() {
  if (!CanSave()) return;
  // A date the editor refuses is not written into a template.
  if (!form_.CheckDates()) return;
  // The form writes its editors into the template table through SaveFields. SaveRecordAsTemplate
  // decides which template receives them.
  SaveRecordAsTemplate(*templates_, [this](dbase::Table& t) { return form_.SaveFields(t); }, window_);
  // Saving can change the template list, so the button's name is checked again.
  Rebuild();
}

void TRecordTemplateCommands::Rebuild() {
  // If the chosen template no longer exists, new records fall back to starting blank.
  if (templateName_ != TRecordTemplateList::kBlank && names_.Find(templateName_) == TRecordTemplateList::kNotFound)
    templateName_ = TRecordTemplateList::kBlank;
  button_->setText(templateName_);
}

void TRecordTemplateCommands::AddReplaceMenu(QMenu* menu, const QString& title, bool enabled) {
  QMenu* replace = menu->addMenu(title);
  replace->setEnabled(enabled);
  // "Blank" comes first, so the replace menu can also clear the record.
  QStringList names{TRecordTemplateList::kBlank};
  names << names_.Names();
  for (const QString& n : names)
    connect(replace->addAction(n), &QAction::triggered, this, [this, n] { hub_.Guarded([this, n] { Load(n, true); }); });
  QAction* save = menu->addAction("&Save Record To Template");
  save->setEnabled(CanSave());
  connect(save, &QAction::triggered, this, [this] { hub_.Guarded([this] { SaveRecord(); }); });
}

QMenu* TRecordTemplateCommands::PrepareTemplateMenu() {
  QMenu* m = menu_;
  // Clearing first stops repeated openings from stacking duplicate actions.
  m->clear();
  QAction* head = m->addAction("Templates For Adding New Records:");
  head->setEnabled(false);
  QStringList names{TRecordTemplateList::kBlank};
  names << names_.Names();
  for (const QString& n : names) {
    QAction* a = m->addAction(n);
    a->setCheckable(true);
    a->setChecked(n == templateName_);
    connect(a, &QAction::triggered, this, [this, n] {
      // Choosing a name only records it. Nothing is loaded until a new record is shown.
      templateName_ = n;
      button_->setText(n);
    });
  }
  return m;
}

QMenu* TRecordTemplateCommands::PrepareTemplateRMenu() {
  QMenu* m = rmenu_;
  m->clear();
  // Replacing is enabled only on a writable database with a record that is not in use. The save
  // item still follows CanSave.
  AddReplaceMenu(m, "&Replace Record With Template", !hub_.ReadOnlyDatabase() && !hub_.RecordInUse());
  m->addAction("&Help")->setEnabled(false);
  return m;
}

void TRecordTemplateCommands::AddToRecordMenu(QMenu* menu, bool locked) {
  AddReplaceMenu(menu, "R&eplace Record With Template", !locked);
}

}  // namespace quillary
