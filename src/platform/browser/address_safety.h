// Which addresses may leave the program: a record or an imported bookmark
// holds any text, and handed to another program it must not become an
// option of that program or a local file the desktop would run.
#pragma once

#include <QString>

namespace quillary::browser {

// Starts with a URL scheme ("http:", "news:") and is one line; "-..." never.
bool HasUrlScheme(const QString& address);
// What a browser may be given: a scheme, and of the local files only pages.
bool MayGoToBrowser(const QString& address);
// The desktop's default handler starts whatever program a file type names,
// so it gets the same addresses as a browser.
inline bool MayGoToDefaultHandler(const QString& address) { return MayGoToBrowser(address); }

}  // namespace quillary::browser
