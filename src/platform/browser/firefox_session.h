// Firefox's session store: the profiles of this user that a running Firefox
// holds, and the shown page of the store's recovery file ("mozLz40\0", the
// decompressed size, one LZ4 block of JSON).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/browser/browser_ways.h"

namespace quillary::browser {

// The profile directories named by the profiles.ini files of the known
// Firefox homes (the usual, $XDG_CONFIG_HOME's, Flatpak's and Snap's).
QStringList FirefoxProfiles(const QString& home, const QString& configHome);
// Its `lock` link names a live process ("host:+pid").
bool ProfileRunning(const QString& profileDir);

// The JSON of a mozLz4 file; nothing for a damaged or oversized one.
std::optional<QByteArray> DecodeMozLz4(const QByteArray& file);
// The selected window's selected tab's current entry.
std::optional<Page> ShownPageOf(const QByteArray& sessionJson);

// The shown page of the first running profile with a readable store.
std::optional<Page> FirefoxShownPage(const QString& home, const QString& configHome);

}  // namespace quillary::browser
