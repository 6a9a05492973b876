// The modem database as the options dialog sees it: the modem names, one
// modem's three strings, and the custom entry the user types for himself.
// The phone dialer installs the real one over awmodem.ini.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quillary {

inline const QString kCustomModem = "Custom Settings";
// What a modem entry holds of each string.
inline constexpr int kModemInitMax = 41;
inline constexpr int kModemHangupMax = 41;
inline constexpr int kModemConfigMax = 255;

struct ModemStrings {
  QString init;
  QString config;
  QString hangup;
  bool operator==(const ModemStrings&) const = default;
};

// The three strings cut to what a modem entry holds.
ModemStrings FitModemStrings(ModemStrings s);

class ModemList {
 public:
  virtual ~ModemList() = default;
  // In the database's order; always holds kCustomModem.
  virtual QStringList Names() const = 0;
  // Empty strings for a name the database does not know.
  virtual ModemStrings Strings(const QString& name) const = 0;
  // The custom entry takes the strings and the dial command ("ATDT" tone,
  // "ATDP" pulse); false when the database could not be written.
  virtual bool UpdateCustom(const ModemStrings& strings, const QString& dialCommand) = 0;
};

// Opens the modem database. Until the dialer installs its opener the list
// holds only the custom entry, which keeps nothing.
std::unique_ptr<ModemList> OpenModemList();
void SetModemListOpener(std::function<std::unique_ptr<ModemList>()> opener);

}  // namespace quillary
