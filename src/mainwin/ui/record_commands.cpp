/*
 * Registers the record commands with the hub and builds the record button popup and the record
 * form popup. Each command's enabled rule depends on whether the database is read-only, whether
 * the record is in use and whether the copy buffer is filled. Actions that move or replace the
 * record run inside hub_.RunMove. The *At variants act on a record of the browser page by position
 * and go back to the shown-record path when that position is the shown record. Each Prepare call
 * clears and refills its popup, and the popup's actions go through hub_.Guarded or
 * hub_.RunCommand.
 */
#include "mainwin/ui/record_commands.h"

#include <QMenu>

#include "mainwin/browser.h"
#include "mainwin/hub.h"
#include "mainwin/ui/color_dlg.h"
#include "mainwin/ui/record_form.h"
#include "mainwin/ui/record_template_commands.h"
#include "mainwin/ui/view_options_commands.h"
#include "shell/messages.h"
#include "tables/copy_buffer.h"
#include "tables/database.h"

namespace quillary {

namespace {

// One hub command per row: its control name, menu text, hint and the member function it runs.
struct RecordCommand {
  const char* name;
  const char* text;
  const char* hint;
  void (TRecordCommands::*run)();
};

const RecordCommand kCommands[] = {
    {"B_New", "&New Record", "", &TRecordCommands::New},
    {"B_RDelete", "&Delete Record", "Delete Current Record", &TRecordCommands::Delete},
    {"B_RCopy", "&Copy Record", "Copy Current Record", &TRecordCommands::Copy},
    {"B_RPaste", "&Paste Record", "Paste Record", &TRecordCommands::Paste},
    {"B_RUndo", "&Undo Changes", "Undo Changes", &TRecordCommands::Undo},
    {"B_RSynchro", "S&ynchronize", "Synchronize List With The Current Record", &TRecordCommands::Synchronize},
};

// The record form popup's commands on the shown record, in their order.
const std::pair<const char*, const char*> kFormPopupItems[] = {
    {"B_RPaste", "&Paste Record"}, {"B_RCopy", "&Copy Record"},   {"B_RUndo", "&Undo Changes"},
    {"B_RDelete", "&Delete Record"}, {"B_RPrint", "P&rint Record"}, {"B_RSynchro", "S&ynchronize"},
};

}  // namespace

TRecordCommands::TRecordCommands(Hub& hub, TRecordForm& form, TRecordTemplateCommands& templates,
                                 TViewOptionsCommands& view, QWidget* window)
    : QObject(window), hub_(hub), form_(form), templates_(templates), view_(view) {
  // Both menus are owned by the window and created once; each Prepare call refills the same menu.
  buttonPopup_ = new QMenu(window);
  buttonPopup_->setObjectName("PopupMenu1");
  formPopup_ = new QMenu(window);
  formPopup_->setObjectName("PopupMenu3");
  Contribute();
}

void TRecordCommands::Contribute() {
  for (const RecordCommand& rc : kCommands) {
    HubCommand c;
    c.name = rc.name;
    c.text = rc.text;
    c.hint = rc.hint;
    // The member pointer is captured by value, so each command calls its own handler on this
    // object.
    c.run = [this, run = rc.run] { (this->*run)(); };
    // They act on the record as typed; the moves among them save it
    // themselves.
    c.saveFirst = false;
    const QString name = rc.name;
    // New and Copy need only a writable database, Paste follows PasteEnabled, Synchronize gets no
    // enabled rule, and Delete and Undo need the record unlocked.
    if (name == "B_New" || name == "B_RCopy") c.enabled = [this] { return !hub_.ReadOnlyDatabase(); };
    else if (name == "B_RPaste") c.enabled = [this] { return PasteEnabled(); };
    else if (name != "B_RSynchro") c.enabled = [this] { return !Locked(); };
    hub_.AddCommand(c);
  }
}

// Locked when either the database is read-only or the shown record is in use.
bool TRecordCommands::Locked() const { return hub_.ReadOnlyDatabase() || hub_.RecordInUse(); }

bool TRecordCommands::PasteEnabled() const { return !Locked() && hub_.Database().CopyBufferFilled; }

// ============================================================ shown record

void TRecordCommands::New() {
  if (hub_.ReadOnlyDatabase()) return;
  Browser& b = hub_.Browsing();
  // The move may be refused or fail. The checks afterwards make sure a new, free record was really
  // opened before it is focused and filled from the template.
  hub_.RunMove([&b] { return b.NewRecord(); });
  if (!b.NewRecordMode() || b.RecordInUse() || hub_.ReadOnlyDatabase()) return;
  form_.FocusFirstEditor();
  templates_.FillNewRecord();
}

void TRecordCommands::Delete() {
  // A blank form has nothing to delete, so the user is not even asked to confirm.
  if (Locked() || form_.IsFormBlank()) return;
  if (!Browser::ConfirmDelete()) return;
  DeleteShown();
}

void TRecordCommands::DeleteShown() {
  Browser& b = hub_.Browsing();
  // A new record is only the typed fields.
  if (b.NewRecordMode()) {
    // Clearing the editors is enough to drop an unsaved new record, and Show::Nothing reports that
    // no other record needs to be shown.
    hub_.RunMove([this] {
      form_.ClearFields();
      return Show::Nothing;
    });
    return;
  }
  hub_.RunMove([&b] { return b.DeleteShown(); });
}

void TRecordCommands::Copy() {
  if (hub_.ReadOnlyDatabase()) return;
  // A blank form is not copied; the buffer keeps its old contents and the user gets a warning.
  if (form_.IsFormBlank()) {
    Msg().Warning(tables::text::kEmptyNotCopied);
    return;
  }
  hub_.RunMove([this] {
    try {
      if (dbase::Table* c = Browser::CopyBufferRecord(true)) {
        // The buffer is marked filled only when the fields were really saved into it.
        if (form_.SaveFields(*c)) hub_.Database().CopyBufferFilled = true;
      }
    } catch (const dbase::EngineError&) {
      // Nothing was copied: the buffer keeps what it held.
      dbase::Table& c = hub_.Database().CopyBuffer;
      try {
        // Cancels only a record left in edit, so the buffer goes back to browsing.
        if (c.State() != dbase::EditState::Browse) c.Cancel();
      } catch (const dbase::EngineError&) {
        // Cancelling writes nothing.
      }
    }
    return Show::Nothing;
  });
  // Lets Paste's enabled rule see the new state of the buffer flag.
  hub_.UpdateCommands();
}

void TRecordCommands::Paste() {
  if (!PasteEnabled()) return;
  // Loads the buffer into the editors only; nothing is stored until the record is saved.
  if (dbase::Table* c = Browser::CopyBufferRecord(false)) form_.LoadFields(*c);
}

void TRecordCommands::Undo() {
  if (Locked()) return;
  dbase::Table& e = hub_.EditTable();
  // A new record has no stored version, so undoing it clears the fields. Otherwise the editors are
  // reloaded from the edit table when it has a record.
  if (hub_.NewRecordMode()) form_.ClearFields();
  else if (e.IsOpen() && e.HasRecord()) form_.LoadFields(e);
}

void TRecordCommands::Synchronize() {
  Browser& b = hub_.Browsing();
  hub_.RunMove([&b] { return b.Synchronize(); });
}

// ================================================== any record of the page

void TRecordCommands::CopyAt(int64_t position) {
  // Ignored while the hub is busy. The command states are refreshed afterwards because the buffer
  // may have changed.
  if (hub_.IsBusy()) return;
  hub_.Browsing().CopyAt(position);
  hub_.UpdateCommands();
}

void TRecordCommands::PasteAt(int64_t position) {
  if (hub_.IsBusy()) return;
  Browser& b = hub_.Browsing();
  // The shown record takes the paste in its editors.
  if (b.PastesIntoForm(position)) {
    Paste();
    return;
  }
  hub_.RunMove([&b, position] { return b.PasteAt(position); });
}

void TRecordCommands::DeleteAt(int64_t position) {
  if (hub_.IsBusy()) return;
  Browser& b = hub_.Browsing();
  // An empty position at the end of the page has nothing to delete.
  if (!b.HasRecordAt(position)) {
    Msg().Information(browse_text::kEmptyNotDeleted);
    return;
  }
  if (b.IsShownAt(position)) {
    // The shown record takes the same path as Delete, locked check and confirmation included, so
    // an unsaved new record is cleared rather than deleted.
    if (Locked()) return;
    if (!Browser::ConfirmDelete()) return;
    DeleteShown();
    return;
  }
  if (!Browser::ConfirmDelete()) return;
  hub_.RunMove([&b, position] { return b.DeleteAt(position); });
}

// =================================================================== popups

void TRecordCommands::FillFieldMenu(QMenu* menu, dbase::Table& table) {
  // Rebuilt each time it is shown, with one action per caption that FillRecordMenu passes.
  menu->clear();
  tables::FillRecordMenu(table, [menu](const QString& caption) { menu->addAction(caption); });
}

QMenu* TRecordCommands::PrepareRecordButtonPopup(int k) {
  Browser& b = hub_.Browsing();
  // k is a record button index, turned into a page position. beyond marks a position with no
  // record behind it.
  const int64_t position = b.ButtonPosition(k);
  const bool beyond = !b.HasRecordAt(position);
  const bool ro = hub_.ReadOnlyDatabase();
  const bool filled = hub_.Database().CopyBufferFilled;
  QMenu* m = buttonPopup_;
  m->clear();
  const WebPageItems& web = hub_.WebPage();
  // An item without a handler is always disabled. A triggered item does nothing while the hub is
  // busy, and otherwise runs through Guarded.
  auto webItem = [this](QMenu* menu, const QString& text, bool enabled, std::function<void()> run) {
    QAction* a = menu->addAction(text);
    a->setEnabled(enabled && run);
    if (run) connect(a, &QAction::triggered, this, [this, run] {
        if (!hub_.IsBusy()) hub_.Guarded(run);
      });
  };
  webItem(m, "&Go To Web Page", !beyond, web.goTo ? std::function<void()>([go = web.goTo, position] { go(position); }) : nullptr);
  QMenu* capture = m->addMenu("Capture &Web Page");
  webItem(capture, "Into New Record", !ro,
          web.captureIntoNew ? std::function<void()>([this, into = web.captureIntoNew, position] {
            into(position, [this](dbase::Table& t) { templates_.FillRecord(t); });
          })
                             : nullptr);
  webItem(capture, "Into Current Record", !Locked(),
          web.captureIntoCurrent ? std::function<void()>([into = web.captureIntoCurrent, position] { into(position); })
                                 : nullptr);
  // The submenu is usable only in a writable database that has at least one capture handler.
  capture->setEnabled(!ro && (web.captureIntoNew || web.captureIntoCurrent));
  m->addSeparator();
  QMenu* quick = m->addMenu("&Quick View");
  quick->setEnabled(!beyond);
  // The fields are read when the submenu opens, so they show the record at that position at that
  // moment.
  connect(quick, &QMenu::aboutToShow, this, [this, quick, position] {
    if (dbase::Table* r = hub_.Browsing().RecordAt(position)) FillFieldMenu(quick, *r);
  });
  QMenu* view = m->addMenu("&View Copy Buffer");
  view->setEnabled(!ro && filled);
  connect(view, &QMenu::aboutToShow, this, [this, view] {
    if (dbase::Table* c = Browser::CopyBufferRecord(false)) FillFieldMenu(view, *c);
  });
  m->addSeparator();
  // Each record item passes the popup's position to CopyAt, PasteAt or DeleteAt, which do their
  // own busy and confirmation checks.
  auto item = [this, m, position](const QString& text, bool enabled, void (TRecordCommands::*run)(int64_t)) {
    QAction* a = m->addAction(text);
    a->setEnabled(enabled);
    connect(a, &QAction::triggered, this, [this, position, run] {
      hub_.Guarded([this, position, run] { (this->*run)(position); });
    });
  };
  item("&Copy Record", !ro, &TRecordCommands::CopyAt);
  item("&Paste Record", !ro && filled, &TRecordCommands::PasteAt);
  item("&Delete Record", !ro, &TRecordCommands::DeleteAt);
  QAction* print = m->addAction("P&rint Record");
  // Enabled only when the hub has a print handler.
  print->setEnabled(bool(hub_.printRecordAt));
  connect(print, &QAction::triggered, this, [this, position] {
    hub_.Guarded([this, position] { hub_.printRecordAt(position); });
  });
  m->addSeparator();
  connect(m->addAction("&Font..."), &QAction::triggered, &view_, &TViewOptionsCommands::ChangeRecordButtonFont);
  connect(m->addAction("C&olor..."), &QAction::triggered, this,
          [m] { RunColorDialog(color_callers::RecordButtons(), m->parentWidget()); });
  m->addSeparator();
  m->addAction("&Help")->setEnabled(false);
  return m;
}

QMenu* TRecordCommands::PrepareRecordFormPopup() {
  QMenu* m = formPopup_;
  m->clear();
  // These items follow the hub's commands by name, so their enabled state and action are the
  // command's own.
  for (const auto& [name, text] : {std::pair{"B_RGo", "&Go To Web Page"}, std::pair{"B_RCapture", "Capture &Web Page"}}) {
    QAction* item = m->addAction(text);
    item->setEnabled(hub_.CommandEnabled(name));
    connect(item, &QAction::triggered, this, [this, n = QString(name)] { hub_.RunCommand(n); });
  }
  templates_.AddToRecordMenu(m, Locked());
  QMenu* view = m->addMenu("&View Copy Buffer");
  // Viewing the buffer is allowed exactly when pasting it is, following the B_RPaste command's
  // state.
  view->setEnabled(hub_.CommandEnabled("B_RPaste"));
  connect(view, &QMenu::aboutToShow, this, [this, view] {
    if (dbase::Table* c = Browser::CopyBufferRecord(false)) FillFieldMenu(view, *c);
  });
  m->addSeparator();
  for (const auto& [name, text] : kFormPopupItems) {
    QAction* item = m->addAction(text);
    item->setEnabled(hub_.CommandEnabled(name));
    connect(item, &QAction::triggered, this, [this, n = QString(name)] { hub_.RunCommand(n); });
  }
  m->addSeparator();
  m->addAction("&Help")->setEnabled(false);
  return m;
}

}  // namespace quillary
