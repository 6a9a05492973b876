/*
 * Builds the options popup from the option store's current values each time it opens. Each choice
 * writes its option at once, then calls the matching ViewLayout hook so the window follows. Letter
 * tabs instead go through SetLetterTabs, which saves the record first and reloads the list. The
 * record buttons' font is built from the stored FontRecord and changed through the replaceable
 * chooseFont.
 */
#include "mainwin/ui/view_options_commands.h"

#include <QActionGroup>
#include <QFontDialog>
#include <QMenu>
#include <algorithm>

#include "mainwin/hub.h"
#include "mainwin/options_rules.h"
#include "mainwin/ui/editors/editor_support.h"
#include "shell/options.h"
#include "shell/ui/qt_messages.h"
#include "tables/database.h"

namespace quillary {

QFont RecordButtonFont() {
  const FontRecord& r = Opt().RecordButtonFont;
  // A stored size too small to read still gives buttons one can read.
  QFont f(r.Name(), std::max(6, r.Size()));
  // Style holds bit flags, and each one is tested on its own.
  f.setBold(r.Style() & FontRecord::Bold);
  f.setItalic(r.Style() & FontRecord::Italic);
  f.setUnderline(r.Style() & FontRecord::Underline);
  f.setStrikeOut(r.Style() & FontRecord::StrikeOut);
  return f;
}

TViewOptionsCommands::TViewOptionsCommands(Hub& hub, ViewLayout layout, QWidget* window)
    : QObject(window), hub_(hub), layout_(std::move(layout)) {
  popup_ = new QMenu(window);
  popup_->setObjectName("PopupMenu2");
  // The default chooser is Qt's font dialog, parented to the window; cancelling gives nullopt.
  chooseFont = [window](const QFont& initial) -> std::optional<QFont> {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, initial, window);
    if (!ok) return std::nullopt;
    return f;
  };
}

QMenu* TViewOptionsCommands::PrepareOptionsPopup() {
  QMenu* m = popup_;
  m->clear();
  OptionStore& o = Opt();
  // Each call makes one exclusive group. The item whose index equals current is checked, and
  // triggering an item passes its index to set; for example, "Speed Bar At The Bottom" passes 1.
  auto radio = [this](QMenu* menu, const QStringList& items, int current, std::function<void(int)> set) {
    auto* group = new QActionGroup(menu);
    for (int i = 0; i < items.size(); ++i) {
      QAction* a = menu->addAction(items[i]);
      a->setCheckable(true);
      a->setChecked(i == current);
      group->addAction(a);
      // set and i are copied, because the action outlives this call.
      connect(a, &QAction::triggered, this, [set, i] { set(i); });
    }
  };
  QMenu* bars = m->addMenu("&Menus And SpeedBars");
  radio(bars, {"Show Both", "Show Only Menus", "Show Only Speed Bars"}, o.MenusAndSpeedBars, [this](int v) {
    Opt().MenusAndSpeedBars = v;
    layout_.showMenusAndSpeedBars();
  });
  bars->addSeparator();
  radio(bars, {"Speed Bar At The Top", "Speed Bar At The Bottom"}, o.SpeedBarLocation, [this](int v) {
    Opt().SpeedBarLocation = v;
    layout_.arrangePanes();
  });
  QMenu* tabs = m->addMenu("&Letter Tabs");
  radio(tabs, {"Enabled", "Disabled"}, o.LetterTabs, [this](int v) { SetLetterTabs(v); });
  tabs->addSeparator();
  radio(tabs, {"Display In Center", "Display On Right Side"}, o.LetterTabsLocation, [this](int v) {
    Opt().LetterTabsLocation = v;
    layout_.arrangePanes();
  });
  QMenu* hints = m->addMenu("H&int Messages");
  // Hints and delete mode are only stored; no layout hook is called for them.
  radio(hints, {"Show", "Hide"}, o.HintMessages, [](int v) { Opt().HintMessages = v; });
  QMenu* del = m->addMenu("&Record Delete Mode");
  radio(del, {"Ask User To Confirm", "Immediate Delete"}, o.RecordDeleteMode,
        [](int v) { Opt().RecordDeleteMode = v; });
  m->addSeparator();
  m->addAction("&Help", [] { ShowHelpTopic(kOptionsHelpTopic); });
  return m;
}

void TViewOptionsCommands::SetLetterTabs(int value) {
  // Picking the value already set, or picking while the hub is busy, does nothing, so the list is
  // not reloaded for no reason.
  if (Opt().LetterTabs == value || hub_.IsBusy()) return;
  // If the record is not saved, the option stays as it was.
  if (!hub_.SaveBeforeCommand()) return;
  tables::TIndex& index = hub_.Database().Index;
  index.Remember();
  Opt().LetterTabs = value;
  // 0 is "Enabled", the first radio item, so letters are counted only when the tabs come on.
  if (value == 0) index.CountLetters();
  // The sort itself is unchanged: the tabs' state, "A" and the record.
  layout_.letterTabsState();
  hub_.Callbacks().GoToFirstLetter();
  hub_.Reload();
}

void TViewOptionsCommands::ChangeRecordButtonFont() {
  // Without a chooser this does nothing.
  if (!chooseFont) return;
  if (const auto f = chooseFont(RecordButtonFont())) {
    // The font is stored only when one was picked, and the record buttons are then rebuilt.
    Opt().RecordButtonFont = ToFontRecord(*f);
    layout_.recordButtonFont();
  }
}

}  // namespace quillary
