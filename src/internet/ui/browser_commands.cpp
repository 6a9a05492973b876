/*
 * Wires the browser link into the main window: menu commands, the record popup's web page items
 * and the two editor buttons all go through Hub. Each command builds a short-lived TBrowser0 or
 * TBrowser, which picks up browser::Ways() as it stands; InstallDesktopBrowserWays sets those
 * ways. Captures into the form go through FormEditors, and success is reported with
 * form_.Modified() so the values save at the next move. Captures into stored records run inside
 * hub_.RunMove, which then shows the list or nothing.
 */
#include "internet/ui/browser_commands.h"

#include <QDesktopServices>
#include <QUrl>
#include <memory>

#include "internet/browser_link.h"
#include "mainwin/browser.h"
#include "mainwin/hub.h"
#include "mainwin/ui/editors/btn_edit.h"
#include "mainwin/ui/record_form.h"
#include "platform/dbase/table.h"
#include "shell/startup.h"
#include "tables/database.h"

namespace quillary {

namespace {

// The record form's editors by user field number (form field n + 1).
class FormEditors final : public BrowserEditors {
 public:
  // User field f is form field f + 1: Title (user 0) is form field 1 and Address (user 1) is form
  // field 2, matching Editor(1), Editor(2) and the SetFieldText calls below.
  FormEditors(TRecordForm& form, Hub& hub) : form_(form), hub_(hub) {}
  QString Text(int f) const override { return form_.FieldText(f + 1); }
  void SetText(int f, const QString& t) override { form_.SetFieldText(f + 1, t); }
  int MaxLength(int f) const override {
    dbase::Table& t = hub_.EditTable();
    // With a closed table, or a position past its last field, the limit falls back to
    // kAddressLimit (254).
    const int pos = f + tables::kFirstUserField;
    return t.IsOpen() && pos < t.FieldCount() ? t.Field(pos).width : TBrowser0::kAddressLimit;
  }

 private:
  TRecordForm& form_;
  Hub& hub_;
};

const QString kFaqPage = product::kHomePage + "/faq.html";
// The same table positions browser_link.cpp writes, so GoToWebPageAt reads back what a capture
// stored.
constexpr int kAddressPos = 3;
constexpr int kTypePos = 8;

}  // namespace

void InstallDesktopBrowserWays() {
  // The static keeps the ways alive for the whole run, because SetWays receives only a raw
  // pointer. Later calls reuse the object made the first time.
  static std::unique_ptr<browser::BrowserWays> ways = browser::MakeDesktopWays(
      browser::Desktop::FromEnvironment(), [](const QString& a) { return QDesktopServices::openUrl(QUrl(a)); });
  browser::SetWays(ways.get());
}

TBrowserCommands::TBrowserCommands(Hub& hub, TRecordForm& form, QObject* parent)
    : QObject(parent), hub_(hub), form_(form) {
  Contribute();
}

void TBrowserCommands::Contribute() {
  // Only Capture gets an enabled test: it needs an open, writable database.
  const auto writable = [this] { return hub_.DatabaseOpened() && !hub_.ReadOnlyDatabase(); };
  HubCommand capture;
  capture.name = "B_RCapture";
  capture.text = "Capture &Web Page";
  capture.key = "Alt+W";
  capture.hint = "Capture Web Page Into New Record";
  capture.enabled = writable;
  capture.run = [this] { Capture(); };
  hub_.AddCommand(capture);

  HubCommand go;
  go.name = "B_RGo";
  go.text = "&Go To Web Page";
  go.key = "Alt+G";
  go.hint = "Go To Web Page";
  // Sends what the editor shows, saved or not.
  go.saveFirst = false;
  go.run = [this] { GoToWebPage(); };
  hub_.AddCommand(go);

  for (const auto& [name, text, page] : {std::tuple{"HomePage1", "Home &Page", product::kHomePage},
                                         std::tuple{"FAQ1", "&Online FAQ", kFaqPage},
                                         std::tuple{"SponsorBtn", "Quick Access", product::kHomePage}}) {
    HubCommand c;
    c.name = name;
    c.text = text;
    c.saveFirst = false;
    // The address is captured by value, so each lambda keeps its own page after the loop ends.
    c.run = [address = page] { OpenPage(address); };
    hub_.AddCommand(c);
  }

  hub_.SetWebPageItems({
      [this](int64_t p) { GoToWebPageAt(p); },
      [this](int64_t p, std::function<void(dbase::Table&)> fill) { CaptureIntoNewRecord(p, fill); },
      [this](int64_t p) { CaptureIntoCurrentRecord(p); },
  });

  // The form leaves the capture buttons off until the link is there.
  if (auto* title = qobject_cast<TMyBtnEdit*>(form_.Editor(1))) {
    title->Button()->setEnabled(true);
    connect(title, &TMyBtnEdit::ButtonClicked, this, [this] { hub_.Guarded([this] { CaptureTitle(); }); });
  }
  if (auto* address = qobject_cast<TMyBtnEdit*>(form_.Editor(2))) {
    address->Button()->setEnabled(true);
    connect(address, &TMyBtnEdit::ButtonClicked, this, [this] { hub_.Guarded([this] { CaptureAddress(); }); });
  }
}

bool TBrowserCommands::OpenPage(const QString& address) {
  TBrowser0 b;
  b.SetString(TBrowser0::kAddress, address);
  return b.Send();
}

void TBrowserCommands::Capture() {
  if (hub_.ReadOnlyDatabase()) return;
  Browser& b = hub_.Browsing();
  // Capturing goes ahead only if the move really left the form on a new record that is not in use.
  hub_.RunMove([&b] { return b.NewRecord(); });
  if (!hub_.NewRecordMode() || hub_.RecordInUse()) return;
  CaptureIntoForm();
}

void TBrowserCommands::CaptureIntoForm() {
  FormEditors editors(form_, hub_);
  TBrowser0 b(&editors);
  // A capture that returns an empty address leaves the form unmodified.
  if (b.CaptureIntoEditors() && !b.GetString(TBrowser0::kAddress).isEmpty()) AfterFormCapture();
}

void TBrowserCommands::AfterFormCapture() {
  // The captured values are typed values: saved at the next move.
  emit form_.Modified();
}

void TBrowserCommands::GoToWebPage() {
  FormEditors editors(form_, hub_);
  TBrowser0 b(&editors);
  b.Send();
}

void TBrowserCommands::GoToWebPageAt(int64_t position) {
  // Reads the stored record rather than the form, so the record need not be the shown one; a null
  // record does nothing.
  dbase::Table* r = hub_.Browsing().RecordAt(position);
  if (!r) return;
  TBrowser0 b;
  b.SetString(TBrowser0::kAddress, QString::fromStdString(r->AsText(kAddressPos)).trimmed());
  const QString type = QString::fromStdString(r->AsText(kTypePos)).trimmed();
  b.SetString(TBrowser0::kAddressType, type);
  b.Send();
}

void TBrowserCommands::CaptureIntoNewRecord(int64_t position, const std::function<void(dbase::Table&)>& fillTemplate) {
  Q_UNUSED(position);
  if (hub_.ReadOnlyDatabase()) return;
  Browser& br = hub_.Browsing();
  hub_.RunMove([this, &br, &fillTemplate] {
    TBrowser b;
    // br.RangeCount() is the position given; CaptureIntoRecord appends when the table is at its
    // end there, then applies the template.
    if (!b.CaptureIntoRecord(hub_.Database(), uint64_t(br.RangeCount()), true, fillTemplate)) return Show::Nothing;
    return Show::List;
  });
}

void TBrowserCommands::CaptureIntoCurrentRecord(int64_t position) {
  if (hub_.ReadOnlyDatabase() || hub_.RecordInUse()) return;
  Browser& br = hub_.Browsing();
  // When the record is the one in the form, the editors take the capture instead of the table
  // beneath them.
  if (br.IsShownAt(position)) {
    CaptureIntoForm();
    return;
  }
  hub_.RunMove([this, position] {
    TBrowser b;
    // No template for an existing record: only empty type and category fields are filled.
    if (!b.CaptureIntoRecord(hub_.Database(), uint64_t(position), false)) return Show::Nothing;
    return Show::List;
  });
}

void TBrowserCommands::CaptureTitle() {
  if (!form_.EditorsEnabled()) return;
  // No editors, so no width limit applies; the title goes to form field 1.
  TBrowser0 b;
  if (!b.CaptureTitle()) return;
  form_.SetFieldText(1, b.GetString(TBrowser0::kTitle));
  AfterFormCapture();
}

void TBrowserCommands::CaptureAddress() {
  if (!form_.EditorsEnabled()) return;
  FormEditors editors(form_, hub_);
  // Editors here let CaptureAddress check the table's address width before form field 2 is set.
  TBrowser0 b(&editors);
  if (!b.CaptureAddress()) return;
  form_.SetFieldText(2, b.GetString(TBrowser0::kAddress));
  AfterFormCapture();
}

}  // namespace quillary
