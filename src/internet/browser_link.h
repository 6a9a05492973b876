// The browser link: one link object per command (TBrowser0) with the five
// strings a capture fills and the record form's editors it writes them to;
// sending an address with its scheme prefix; capturing into a stored record
// (TBrowser). The desktop's ways are behind platform/browser/browser_ways.h.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "platform/browser/browser_ways.h"

namespace quillary {

namespace dbase {
class Table;
}
namespace tables {
class CurrentDatabase;
}

namespace browser_text {
inline const QString kNotFound =
    "Browser Not Found!\nYou have to start your Web Browser before using this function.\n"
    "See Help for a list of currently supported browsers.";
inline constexpr int kNotFoundTopic = 113;
inline const QString kTooLong = "Web page address is too long to be stored.";
inline const QString kNotSaved = "The browser has not saved its current page yet. Try again in a few seconds.";
inline const QString kRecordInUse = "Record in use - not Updated!";
}  // namespace browser_text

// The address as it goes to a browser: unchanged with "://", else the
// address type's scheme in front ("WWW", "Gopher", "Ftp", "News...").
QString AddressWithPrefix(const QString& address, const QString& addressType);

// The record form's editors as the link sees them, by user field number
// (0..16).
class BrowserEditors {
 public:
  virtual ~BrowserEditors() = default;
  virtual QString Text(int userField) const = 0;
  virtual void SetText(int userField, const QString& text) = 0;
  // The most characters the field stores.
  virtual int MaxLength(int userField) const = 0;
};

class TBrowser0 {
 public:
  enum : int { kAddress = 0, kTitle = 1, kAddressType = 2, kCategory1 = 3, kCategory2 = 4 };
  // The user fields every link writes: "Address:", "Title:", "Type:",
  // "Category 1:", "Category 2:".
  static constexpr std::array<int, 5> kFieldIndexes = {1, 0, 6, 2, 3};
  static constexpr int kAddressLimit = 254;

  explicit TBrowser0(BrowserEditors* controls = nullptr,
                     browser::BrowserWays& ways = browser::Ways());
  virtual ~TBrowser0() = default;

  QString GetString(int i) const { return strings_.at(size_t(i)); }
  void SetString(int i, const QString& s) { strings_.at(size_t(i)) = s; }
  int FieldIndex(int i) const { return kFieldIndexes.at(size_t(i)); }
  bool Capturing() const { return capturing_; }
  bool Found() const { return found_; }

  // The address (string 0, or the "Address:" editor) with its prefix to a
  // browser. False, with the message shown, when none took it.
  bool Send();
  // Address and title into strings 0 and 1 and, with editors, into them:
  // address and title always, strings 2-4 only into empty editors; nothing
  // is written for an empty address. False, with the message shown, when no
  // page could be read.
  bool CaptureIntoEditors();
  // The title alone, or the address alone, into strings 1 or 0 for a
  // capture button; a window caption may give the title.
  bool CaptureTitle();
  bool CaptureAddress();

 protected:
  // Reads the shown page into strings 0 and 1; the messages of a failure.
  bool ReadPage(bool titleOnly);
  bool AddressFits(int limit) const;

  BrowserEditors* controls_;
  browser::BrowserWays& ways_;
  std::array<QString, 5> strings_{QString(), QString(), "WWW", "Unknown", QString()};
  bool capturing_ = false;
  bool found_ = true;
};

class TBrowser : public TBrowser0 {
 public:
  using TBrowser0::TBrowser0;
  // The shown page into the record at 0-based `position` of the data table,
  // or into a new record when the table ends there (filled by `fillTemplate`
  // first when `useTemplate`). True when the record was written.
  bool CaptureIntoRecord(tables::CurrentDatabase& db, uint64_t position, bool useTemplate,
                         const std::function<void(dbase::Table&)>& fillTemplate = {});
};

}  // namespace quillary
