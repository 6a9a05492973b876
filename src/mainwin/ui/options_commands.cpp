#include "mainwin/ui/options_commands.h"

#include <QWidget>

#include "mainwin/hub.h"
#include "mainwin/options_rules.h"
#include "mainwin/ui/options_dlg.h"
#include "mainwin/ui/view_options_commands.h"
#include "shell/options.h"

namespace quillary {

TOptionsCommands::TOptionsCommands(Hub& hub, TViewOptionsCommands& view, QWidget* window)
    : QObject(window), hub_(hub), view_(view), window_(window) {
  execDialog = [](TOptionsDlg& dlg) { return dlg.exec(); };
  HubCommand c;
  c.name = "B_Options";
  c.text = "&Options";
  c.menu = "T&ools";
  c.speedBarPage = 0;
  c.key = "Ctrl+O";
  c.hint = "Options";
  c.run = [this] { B_OptionsClick(); };
  hub_.AddCommand(std::move(c));
}

void TOptionsCommands::B_OptionsClick() {
  const int letterTabs = Opt().LetterTabs;
  const FontRecord buttonFont = Opt().RecordButtonFont;
  TOptionsModel model;
  {
    TOptionsDlg dlg(model, window_);
    if (execDialog(dlg) != QDialog::Accepted) return;
  }
  // One pass in the F2 popup's ways. Letter tabs switched on or off move
  // back to "A" with the letters counted, as the popup does.
  const ViewLayout& l = view_.Layout();
  if (Opt().LetterTabs != letterTabs) {
    const int wanted = Opt().LetterTabs;
    Opt().LetterTabs = letterTabs;
    view_.SetLetterTabs(wanted);
  }
  l.showMenusAndSpeedBars();
  l.arrangePanes();
  l.labelsAndDates();
  l.sortCaptions();
  // The colours followed every click on the colours page already.
  if (!(Opt().RecordButtonFont == buttonFont)) l.recordButtonFont();
  l.editorFonts();
  hub_.OptionsApplied();
}

}  // namespace quillary
