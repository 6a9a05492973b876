/*
 * Sends addresses to a browser and reads the shown page back through a browser::BrowserWays,
 * keeping the results in the five strings_. A capture always starts with ReadPage, which fills
 * address and title; TBrowser0 then copies them into the record form through BrowserEditors, and
 * TBrowser writes them into a data table record instead. Both check the address length against the
 * destination's width before anything is written. found_ mirrors the last Send or ReadPage
 * outcome, and capturing_ is true only while CapturePage runs.
 */
#include "internet/browser_link.h"

#include "platform/browser/address_safety.h"
#include "shell/clock.h"
#include "shell/messages.h"
#include "tables/database.h"
#include "tables/field_kinds.h"
#include "tables/table_utils.h"

namespace quillary {

namespace {

// Table positions of the fields a capture writes.
constexpr int kTitlePos = 2;
constexpr int kAddressPos = 3;
constexpr int kCategory1Pos = 4;
constexpr int kCategory2Pos = 5;
constexpr int kTypePos = 8;
constexpr int kDatePos = 9;

// Shared by Send and ReadPage; the error carries a help topic number so the message can lead to
// the browser list.
void NotFound() { Msg().Error(browser_text::kNotFound, browser_text::kNotFoundTopic); }

}  // namespace

QString AddressWithPrefix(const QString& address, const QString& addressType) {
  if (address.contains("://")) return address;
  if (addressType.compare("WWW", Qt::CaseInsensitive) == 0) return "http://" + address;
  if (addressType.compare("Gopher", Qt::CaseInsensitive) == 0) return "gopher://" + address;
  if (addressType.compare("Ftp", Qt::CaseInsensitive) == 0) return "ftp://" + address;
  if (addressType.startsWith("News", Qt::CaseInsensitive))
    return address.startsWith("news:") ? address : "news:" + address;
  return address;
}

TBrowser0::TBrowser0(BrowserEditors* controls, browser::BrowserWays& ways) : controls_(controls), ways_(ways) {}

bool TBrowser0::Send() {
  capturing_ = false;
  QString address = strings_[kAddress];
  QString type = strings_[kAddressType];
  // With editors, what the form shows wins over the strings, even if it is not saved yet.
  if (controls_) {
    address = controls_->Text(FieldIndex(kAddress));
    type = controls_->Text(FieldIndex(kAddressType));
  }
  // Both parts are trimmed before prefixing; found_ keeps the result for Found().
  found_ = ways_.Send(AddressWithPrefix(address.trimmed(), type.trimmed()));
  if (!found_) NotFound();
  return found_;
}

bool TBrowser0::ReadPage(bool titleOnly) {
  // Capturing() reads true only for the duration of CapturePage.
  capturing_ = true;
  const browser::Capture c = ways_.CapturePage(titleOnly);
  capturing_ = false;
  switch (c.status) {
    case browser::CaptureStatus::Found:
      // Address and title are both copied even when titleOnly is set; only the ways see the flag.
      strings_[kAddress] = c.page.address;
      strings_[kTitle] = c.page.title;
      found_ = true;
      return true;
    // Gives an information message instead of NotFound, because the browser itself was reached.
    case browser::CaptureStatus::NotSaved:
      // A browser runs; only its store lags behind.
      Msg().Information(browser_text::kNotSaved);
      found_ = false;
      return false;
    // NotFound breaks out to the shared failure path below, as does any status the switch does not
    // list.
    case browser::CaptureStatus::NotFound: break;
  }
  found_ = false;
  NotFound();
  return false;
}

// The limit is inclusive: a 254-character address fits a limit of 254, and 255 characters does
// not.
bool TBrowser0::AddressFits(int limit) const {
  if (strings_[kAddress].size() <= limit) return true;
  Msg().Error(browser_text::kTooLong);
  return false;
}

bool TBrowser0::CaptureIntoEditors() {
  if (!ReadPage(false)) return false;
  // Without editors, or with an empty address, only the strings were updated; this still counts as
  // success.
  if (!controls_ || strings_[kAddress].isEmpty()) return true;
  // The length check comes before any SetText, so a too-long address leaves the form untouched.
  if (!AddressFits(controls_->MaxLength(FieldIndex(kAddress)))) return false;
  controls_->SetText(FieldIndex(kAddress), strings_[kAddress]);
  controls_->SetText(FieldIndex(kTitle), strings_[kTitle]);
  // Indexes 2..4 are type, category 1 and category 2; they fill only empty editors, with "WWW",
  // "Unknown" and an empty string unless SetString changed them.
  for (int i = kAddressType; i <= kCategory2; ++i)
    if (controls_->Text(FieldIndex(i)).isEmpty()) controls_->SetText(FieldIndex(i), strings_[size_t(i)]);
  return true;
}

bool TBrowser0::CaptureTitle() { return ReadPage(true) && !strings_[kTitle].isEmpty(); }

bool TBrowser0::CaptureAddress() {
  if (!ReadPage(false) || strings_[kAddress].isEmpty()) return false;
  // Without editors there is no width to check against.
  return !controls_ || AddressFits(controls_->MaxLength(FieldIndex(kAddress)));
}

bool TBrowser::CaptureIntoRecord(tables::CurrentDatabase& db, uint64_t position, bool useTemplate,
                                 const std::function<void(dbase::Table&)>& fillTemplate) {
  if (!ReadPage(false) || strings_[kAddress].isEmpty()) return false;
  dbase::Table& data = db.Data;
  if (!data.IsOpen()) return false;
  // Checked against the stored field's width before positioning, so an over-long address never
  // opens an edit.
  if (!AddressFits(data.Field(kAddressPos).width)) return false;
  if (!tables::GotoPosition(data, position)) return false;
  // Stays 0 for an appended record; otherwise it holds the record's letter before the edit, so
  // AdjustLetterCounts can move the count to the letter after it.
  char oldLetter = 0;
  try {
    if (data.Eof()) {
      data.Append();
      // The template runs before the captured values, so title and address override it, and type
      // and categories fill only what it left blank.
      if (useTemplate && fillTemplate) fillTemplate(data);
    } else {
      oldLetter = db.Index.RecordLetter(data);
      data.Edit();
    }
    data.SetText(kTitlePos, strings_[kTitle].toStdString());
    data.SetText(kAddressPos, strings_[kAddress].toStdString());
    const std::pair<int, int> ifEmpty[] = {
        {kCategory1Pos, kCategory1}, {kCategory2Pos, kCategory2}, {kTypePos, kAddressType}};
    for (const auto& [pos, s] : ifEmpty)
      if (data.IsEmpty(pos) || QString::fromStdString(data.AsText(pos)).trimmed().isEmpty())
        data.SetText(pos, strings_[size_t(s)].toStdString());
    const QDate today = Today();
    data.SetDate(kDatePos, dbase::Date{std::chrono::year(today.year()), std::chrono::month(unsigned(today.month())),
                                       std::chrono::day(unsigned(today.day()))});
    data.Post();
  } catch (const dbase::EngineError&) {
    try {
      // Cancel runs only when an edit or append is pending; the user sees the message either way.
      if (data.State() != dbase::EditState::Browse) data.Cancel();
    } catch (const dbase::EngineError&) {
      // Cancelling only drops the edit buffer.
    }
    Msg().Error(browser_text::kRecordInUse);
    return false;
  }
  // Reached only after a successful Post.
  db.Index.AdjustLetterCounts(oldLetter, db.Index.RecordLetter(data));
  return true;
}

}  // namespace quillary
