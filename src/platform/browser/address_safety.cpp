/*
 * Checks an address before it is handed to another program. The address must start with an ASCII
 * letter, continue with letters, digits, '+', '-' or '.', and end its scheme at the first ':'. It
 * must contain no control characters. Of file: addresses, only .htm and .html pages may pass.
 */
#include "platform/browser/address_safety.h"

#include <QUrl>

namespace quillary::browser {

bool HasUrlScheme(const QString& address) {
  // A leading '-' fails here, so the address can never be taken as a program option.
  if (address.isEmpty() || !address[0].isLetter() || address[0].unicode() > 127) return false;
  for (QChar c : address)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) return false;
  for (qsizetype i = 1; i < address.size(); ++i) {
    const QChar c = address[i];
    if (c == ':') return true;
    if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == '+' || c == '-' || c == '.')) return false;
  }
  return false;
}

bool MayGoToBrowser(const QString& address) {
  if (!HasUrlScheme(address)) return false;
  if (!address.startsWith("file:", Qt::CaseInsensitive)) return true;
  // A local page is shown; any other local file may be run.
  const QString path = QUrl(address).path().toLower();
  return path.endsWith(".htm") || path.endsWith(".html");
}

}  // namespace quillary::browser
