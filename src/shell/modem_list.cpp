/*
 * Builds the modem list the options dialog opens, through one process-wide opener set by
 * SetModemListOpener. With no opener, or one returning null, a list holding only the custom entry
 * stands in, with empty strings and every update reported as written.
 */
#include "shell/modem_list.h"

namespace quillary {

namespace {

class CustomOnlyList final : public ModemList {
 public:
  QStringList Names() const override { return {kCustomModem}; }
  ModemStrings Strings(const QString&) const override { return {}; }
  bool UpdateCustom(const ModemStrings&, const QString&) override { return true; }
};

// A function-local static, so the opener exists and is empty before any caller sets it.
std::function<std::unique_ptr<ModemList>()>& Opener() {
  static std::function<std::unique_ptr<ModemList>()> opener;
  return opener;
}

}  // namespace

// QString::left keeps short strings whole, so only over-long ones are cut.
ModemStrings FitModemStrings(ModemStrings s) {
  s.init = s.init.left(kModemInitMax);
  s.config = s.config.left(kModemConfigMax);
  s.hangup = s.hangup.left(kModemHangupMax);
  return s;
}

std::unique_ptr<ModemList> OpenModemList() {
  if (Opener())
    if (auto list = Opener()()) return list;
  return std::make_unique<CustomOnlyList>();
}

void SetModemListOpener(std::function<std::unique_ptr<ModemList>()> opener) { Opener() = std::move(opener); }

}  // namespace quillary
