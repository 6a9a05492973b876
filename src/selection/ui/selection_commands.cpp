/*
 * Registers the "Filter" and "Sort" commands with the hub, connects the sort button's signals to
 * handlers, and builds its three pop-up menus afresh each time one opens. A sort change follows
 * one path: a menu action or the sort dialog calls Remember on the database index and edits its
 * current setting, then a sort-button signal reaches ReapplySort. A filter change reaches
 * ShowFilter through the button's state or through FilterCommand and LoadFromTemplate. Both close
 * the edit table, apply the sort under a wait cursor, put back the previous filter state if that
 * fails, sync the button from the index, and reload the hub.
 */
#include "selection/ui/selection_commands.h"

#include <QAction>
#include <QDialog>
#include <algorithm>
#include <QActionGroup>
#include <QMenu>
#include <QToolButton>

#include "mainwin/browser.h"
#include "mainwin/hub.h"
#include "mainwin/ui/sort_button.h"
#include "selection/filter.h"
#include "selection/sort_rules.h"
#include "selection/ui/filter_dialogs.h"
#include "selection/ui/sort_dlg.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/progress.h"
#include "shell/templates.h"
#include "shell/ui/qt_messages.h"
#include "tables/database.h"

namespace quillary::selection {

namespace {
constexpr int kSortHelp = 22, kFilterHelp = 23;

// Labels are indexed from kFirstUserField; a position past the label list's end falls back to
// "Field <pos>", e.g. "Field 7".
QString Label(int pos) {
  return Opt().LabelList.value(pos - tables::kFirstUserField, QString("Field %1").arg(pos));
}
}  // namespace

TSelectionCommands::TSelectionCommands(Hub& hub, QWidget* window) : QObject(window), hub_(hub), window_(window) {
  // Three menus are created once and reused; PrepareMenu clears and refills the one that opens.
  for (QMenu*& m : menus_) m = new QMenu(window);
  menus_[0]->setObjectName("SortMenu1");
  menus_[1]->setObjectName("SortMenu2");
  menus_[2]->setObjectName("FilterMenu");
  // By default the dialogs run modally; both hooks can be replaced to script them.
  runFilterDialog = [](TSetFilterDlg& d) { return d.exec(); };
  runSortDialog = [](TSortDlg& d) { return d.exec(); };
  Contribute();
}

void TSelectionCommands::Contribute() {
  HubCommand filter;
  filter.name = "B_Filter";
  filter.text = "&Filter";
  // Both commands stay disabled until a database is open.
  filter.enabled = [this] { return hub_.DatabaseOpened(); };
  filter.run = [this] { FilterCommand(); };
  hub_.AddCommand(filter);
  HubCommand sort;
  sort.name = "B_Sort";
  sort.text = "&Sort";
  sort.enabled = [this] { return hub_.DatabaseOpened(); };
  sort.run = [this] { SortCommand(); };
  hub_.AddCommand(sort);

  TSortButton& b = hub_.SortControl();
  // Button clicks go through the hub by command name, the same path as the menu commands, rather
  // than calling the handlers directly.
  connect(&b, &TSortButton::OnClick, this, [this](int) { hub_.RunCommand("B_Sort"); });
  connect(&b, &TSortButton::OnFilterClick, this, [this] { hub_.RunCommand("B_Filter"); });
  connect(&b, &TSortButton::OnMenuRequested, this, [this](int i, const QPoint& at) {
    // No menu pops up while the hub is busy or no database is open.
    if (hub_.IsBusy() || !hub_.DatabaseOpened()) return;
    PrepareMenu(i)->popup(at);
  });
  // All three sort-change signals end in ReapplySort, which does nothing when the index setting is
  // unchanged.
  for (auto event : {&TSortButton::OnSortByClick, &TSortButton::OnSort1MenuClick, &TSortButton::OnSort2MenuClick})
    connect(&b, event, this, &TSelectionCommands::ReapplySort);
  // A filter menu action sets the button's state before emitting, so this handler reads the chosen
  // state back from the button.
  connect(&b, &TSortButton::OnFilterMenuClick, this, [this] { ShowFilter(hub_.SortControl().FilterState()); });
  connect(&b, &TSortButton::OnQuickFilter, this, &TSelectionCommands::QuickFilterAction);
}

// A menu choice saves the shown record first, as a command does.
bool TSelectionCommands::Ready() { return !hub_.IsBusy() && hub_.DatabaseOpened() && hub_.SaveBeforeCommand(); }

// ================================================================== menus

QMenu* TSelectionCommands::PrepareMenu(int button) {
  // The clamp keeps the array index in 0..2; the menu contents depend on the raw button number.
  QMenu* m = menus_[std::clamp(button, 0, 2)];
  m->clear();
  if (button == 2) FillFilterMenu(m);
  else FillSortMenu(m, button == 0);
  m->addSeparator();
  const int topic = button == 2 ? kFilterHelp : kSortHelp;
  m->addAction("&Help", this, [topic] { ShowHelpTopic(topic); });
  return m;
}

void TSelectionCommands::FillSortMenu(QMenu* m, bool primary) {
  tables::TIndex& ix = tables::Db().Index;
  const tables::FieldKindSets& kinds = tables::Db().Kinds;
  // This is a copy taken when the menu is built; the action lambdas capture values from it, which
  // stay current only because the menu is rebuilt on every opening.
  const tables::SortSetting s = ix.Current();
  TSortButton& b = hub_.SortControl();
  QMenu* fields = m->addMenu(primary ? "&Primary Sort Field" : "&Secondary Sort Field");
  QMenu* dir = m->addMenu(primary ? "&Sort Direction" : "Sort &Direction");
  const int current = primary ? s.PrimaryField : s.SecondaryField;
  auto addField = [&](const QString& text, int pos, bool enabled) {
    QAction* a = fields->addAction(text);
    a->setCheckable(true);
    a->setChecked(pos == current);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, pos, primary, current] {
      // Choosing the already-checked field does nothing; Remember before the change is what lets
      // ReapplySort detect a change and restore the old setting on failure.
      if (pos == current || !Ready()) return;
      tables::TIndex& ix = tables::Db().Index;
      ix.Remember();
      if (primary) ChoosePrimary(ix.Current(), pos, tables::Db().Kinds);
      else ChooseSecondary(ix.Current(), pos, tables::Db().Kinds);
      emit hub_.SortControl().OnSortByClick();
    });
  };
  // Position 0 means entry order for the primary field and no field for the secondary.
  addField(primary ? "Entry Order" : "NONE", 0, true);
  for (int pos = tables::kFirstUserField; pos < tables::kRecordFieldCount; ++pos) {
    // Unsortable fields are greyed out, and the secondary menu also disables the current primary
    // field.
    const bool sortable = Sortable(kinds, pos) && (primary || pos != s.PrimaryField);
    addField(Label(pos), pos, sortable);
  }
  const bool down = primary ? b.IsDown1() : b.IsDown2();
  for (int i = 0; i < 2; ++i) {
    QAction* a = dir->addAction(i == 0 ? "Ascending" : "Descending");
    a->setCheckable(true);
    // Ticked when the item matches the button's direction, e.g. with down true Ascending (i=0) is
    // unticked and Descending (i=1) is ticked.
    const bool ticked = (i == 1) == down;
    a->setChecked(ticked);
    // Two text fields share the primary's direction.
    if (!primary && !ticked && BothText(s, kinds)) a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, ticked, primary] {
      // Choosing the direction already in force does nothing.
      if (ticked || !Ready()) return;
      tables::TIndex& ix = tables::Db().Index;
      ix.Remember();
      if (primary) {
        InvertPrimary(ix.Current(), tables::Db().Kinds);
        emit hub_.SortControl().OnSort1MenuClick();
      } else {
        InvertSecondary(ix.Current());
        emit hub_.SortControl().OnSort2MenuClick();
      }
    });
  }
  if (!primary) {
    // The whole secondary menu is disabled under entry order; its direction submenu is also
    // disabled while the secondary caption is "NONE".
    const bool entryOrder = b.Caption1() == "Entry Order";
    fields->setEnabled(!entryOrder);
    dir->setEnabled(!entryOrder && b.Caption2() != "NONE");
  }
}

void TSelectionCommands::FillFilterMenu(QMenu* m) {
  const tables::FilterState state = hub_.SortControl().FilterState();
  // Item i matches FilterState value i, so the state in force is the one disabled entry.
  const char* names[] = {"&All Records", "&Normal Filter", "&Reversed Filter"};
  for (int i = 0; i < 3; ++i) {
    QAction* a = m->addAction(names[i]);
    a->setEnabled(int(state) != i);
    connect(a, &QAction::triggered, this, [this, i] {
      if (!Ready()) return;
      hub_.SortControl().SetFilterState(tables::FilterState(i));
      emit hub_.SortControl().OnFilterMenuClick();
    });
  }
  m->addSeparator();
  // The names are read once and fill both the load and the delete submenus; each submenu is
  // disabled when there are no templates.
  const QStringList names2 = FilterTemplates().Names();
  QMenu* load = m->addMenu("&Load From Template");
  TSortButton* b = &hub_.SortControl();
  for (const QString& n : names2)
    connect(load->addAction(n), &QAction::triggered, b, [b, n] { emit b->OnQuickFilter(qfLoad, n); });
  load->setEnabled(!names2.isEmpty());
  m->addAction("&Save As Template", b, [b] { emit b->OnQuickFilter(qfSave, QString()); });
  QMenu* del = m->addMenu("&Delete Template");
  for (const QString& n : names2)
    connect(del->addAction(n), &QAction::triggered, b, [b, n] { emit b->OnQuickFilter(qfDelete, n); });
  del->setEnabled(!names2.isEmpty());
}

// ============================================================== filtering

void TSelectionCommands::ShowFilter(tables::FilterState state) {
  hub_.Guarded([&] {
    tables::TIndex& ix = tables::Db().Index;
    // The edit table is closed before the index is re-sorted.
    hub_.Browsing().CloseEditTable();
    const tables::FilterState previous = ix.Filter();
    ix.SetFilterState(state);
    bool ok;
    {
      WaitCursor wait;
      ok = ix.ApplySort();
    }
    // The filtered order could not be had: the state in force stays.
    if (!ok) ix.SetFilterState(previous);
    // The button is synced from the index, so it shows the state actually in force.
    hub_.SortControl().SetFilterState(ix.Filter());
    hub_.AfterDataChange();
    hub_.Reload();
  });
}

void TSelectionCommands::ApplyFilter() {
  hub_.Guarded([&] {
    // The edit table's lock on the shown record would refuse its new mark.
    hub_.Browsing().CloseEditTable();
    int kept = 0;
    Filters().Apply(&kept);
    // The kept-mark count is reported only when at least one mark was kept.
    if (kept > 0) Msg().Information(text::RecordsKeptMark(kept));
  });
}

void TSelectionCommands::FilterCommand() {
  // Read before the dialog runs, so a change of scope in the dialog can be detected.
  const tables::FilterState current = tables::Db().Index.Filter();
  TSetFilterDlg dlg(Filters(), current, window_);
  runFilterDialog(dlg);
  // Applying always ends in the normal filter whatever scope was picked; otherwise only a changed
  // scope is shown, and an unchanged one does nothing.
  if (dlg.Applied()) {
    ApplyFilter();
    ShowFilter(tables::FilterState::fsNormal);
  } else if (dlg.Scope() != current) {
    ShowFilter(dlg.Scope());
  }
}

void TSelectionCommands::LoadFromTemplate(const QString& name) {
  if (!Ready()) return;
  // The list is cleared before loading; on failure it is refilled by LoadUserFilter, an error is
  // shown and nothing is applied.
  Filters().Clear();
  if (!FilterTemplates().LoadTemplate(name)) {
    Filters().LoadUserFilter();
    Msg().Error(text::kLoadTemplateFailed);
    return;
  }
  ApplyFilter();
  ShowFilter(tables::FilterState::fsNormal);
}

void TSelectionCommands::QuickFilterAction(int action, const QString& name) {
  switch (action) {
    case qfLoad: LoadFromTemplate(name); break;
    // The result of saving is not used.
    case qfSave: SaveFilterAsTemplate(); break;
    case qfDelete: DeleteTemplate(name); break;
  }
}

void TSelectionCommands::DeleteTemplate(const QString& name) {
  const int i = FilterTemplates().FindTemplate(name);
  // An unknown name is ignored; after a deletion the template index is written back to its
  // settings file.
  if (i == TTemplateList::kNotFound) return;
  FilterTemplates().DeleteTemplate(i);
  FilterTemplates().SaveIndex(Opt().SettingsFile(TFilterTemplateList::kIndexFile));
}

// ================================================================ sorting

void TSelectionCommands::SortCommand() {
  tables::TIndex& ix = tables::Db().Index;
  // Remembered before the dialog, so ReapplySort can tell whether the accepted setting differs; a
  // cancel returns with the setting untouched.
  ix.Remember();
  TSortDlg dlg(ix.Current(), tables::Db().Kinds, Opt().LabelList, window_);
  if (runSortDialog(dlg) != QDialog::Accepted) return;
  ix.Current() = dlg.Setting();
  ReapplySort();
}

void TSelectionCommands::ReapplySort() {
  tables::TIndex& ix = tables::Db().Index;
  if (ix.IsUnchanged()) return;
  hub_.Guarded([&] {
    hub_.Browsing().CloseEditTable();
    const tables::FilterState previous = ix.Filter();
    // A re-sort turns the filter off; only if that sort fails is the earlier filter state restored
    // and the sort applied again.
    ix.SetFilterState(tables::FilterState::fsFilterOff);
    bool ok;
    {
      WaitCursor wait;
      ok = ix.ApplySort();  // on failure the remembered setting is back
    }
    if (!ok) {
      ix.SetFilterState(previous);
      ix.ApplySort();
    }
    hub_.SortControl().SetFilterState(ix.Filter());
    hub_.AfterDataChange();
    hub_.Reload();
  });
}

}  // namespace quillary::selection
