/*
 * Reads the page that a running Firefox shows from its session store. FirefoxShownPage takes the
 * profiles from each known profiles.ini and keeps those whose lock link names a live process. It
 * then decompresses sessionstore-backups/recovery.jsonlz4 with DecodeMozLz4 and follows the
 * selected window, tab and history entry in ShownPageOf. The first profile that yields a page
 * wins, and profiles that fail at any step are skipped. One size cap bounds both the file read and
 * the decompressed JSON.
 */
#include "platform/browser/firefox_session.h"

#include <lz4.h>
#include <unistd.h>

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include "platform/browser/processes.h"

namespace quillary::browser {

namespace {

// 64 MiB. It is checked against the file size before reading and against the size stated in the
// header before decompressing.
constexpr qsizetype kMaxSession = 64 * 1024 * 1024;

// 1-based index into `array`, 0 meaning the first; nothing out of range.
std::optional<QJsonObject> Pick(const QJsonValue& array, const QJsonValue& oneBased) {
  const QJsonArray a = array.toArray();
  // A missing index counts as 1, so the first element is taken. A non-number becomes -1 and gives
  // nothing, and 2.7 truncates to 2.
  const qint64 i = oneBased.isUndefined() ? 1 : qint64(oneBased.toDouble(-1));
  const qint64 at = i == 0 ? 0 : i - 1;
  if (at < 0 || at >= a.size() || !a.at(at).isObject()) return std::nullopt;
  return a.at(at).toObject();
}

}  // namespace

QStringList FirefoxProfiles(const QString& home, const QString& configHome) {
  // These homes are searched in this order, which sets the order profiles are tried in. A path
  // reached from two homes is kept once, after cleanPath.
  QStringList homes = {home + "/.mozilla/firefox", configHome + "/mozilla/firefox",
                       home + "/.var/app/org.mozilla.firefox/.mozilla/firefox",
                       home + "/snap/firefox/common/.mozilla/firefox"};
  QStringList out;
  for (const QString& h : homes) {
    const QString ini = h + "/profiles.ini";
    if (!QFileInfo::exists(ini)) continue;
    QSettings s(ini, QSettings::IniFormat);
    for (const QString& group : s.childGroups()) {
      // Only [Profile...] groups name profiles, so other groups such as [General] are skipped.
      if (!group.startsWith("Profile")) continue;
      const QString path = s.value(group + "/Path").toString();
      if (path.isEmpty()) continue;
      // IsRelative defaults to "1" when absent, so a bare Path is joined to the home of that
      // profiles.ini.
      const bool relative = s.value(group + "/IsRelative", "1").toString() == "1";
      const QString dir = QDir::cleanPath(relative ? h + "/" + path : path);
      if (!out.contains(dir)) out << dir;
    }
  }
  return out;
}

bool ProfileRunning(const QString& profileDir) {
  const QByteArray raw = QFile::encodeName(profileDir + "/lock");
  char buffer[256];
  // readlink fails on a missing lock or a regular file, which reads as not running. It does not
  // add a terminator, so n bytes are used.
  const ssize_t n = ::readlink(raw.constData(), buffer, sizeof buffer - 1);
  if (n <= 0) return false;
  const QByteArray link(buffer, n);
  const qsizetype plus = link.lastIndexOf('+');
  if (plus < 0) return false;
  bool ok = false;
  const qint64 pid = link.mid(plus + 1).toLongLong(&ok);
  // The pid must fit in pid_t. ProcessAlive also treats a process of another user as alive.
  return ok && pid > 0 && pid < (qint64(1) << 31) && ProcessAlive(pid_t(pid));
}

std::optional<QByteArray> DecodeMozLz4(const QByteArray& file) {
  static const char kMagic[8] = {'m', 'o', 'z', 'L', 'z', '4', '0', '\0'};
  if (file.size() < 12 || memcmp(file.constData(), kMagic, 8) != 0) return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(file.constData()) + 8;
  // The 4-byte little-endian decompressed size that follows the 8-byte magic. Bytes 1,0,0,0 give
  // 1.
  const quint32 size = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
  if (size == 0 || size > kMaxSession) return std::nullopt;
  const qsizetype blockSize = file.size() - 12;
  // The LZ4 calls take int sizes.
  if (blockSize > LZ4_MAX_INPUT_SIZE) return std::nullopt;
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  const int n = LZ4_decompress_safe(file.constData() + 12, out.data(), int(blockSize), int(size));
  // The header names the exact size; a block that gives less is damaged.
  if (n != int(size)) return std::nullopt;
  return out;
}

std::optional<Page> ShownPageOf(const QByteArray& sessionJson) {
  const QJsonDocument doc = QJsonDocument::fromJson(sessionJson);
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject root = doc.object();
  const auto window = Pick(root.value("windows"), root.value("selectedWindow"));
  if (!window) return std::nullopt;
  const auto tab = Pick(window->value("tabs"), window->value("selected"));
  if (!tab) return std::nullopt;
  // This walks windows[selectedWindow-1].tabs[selected-1].entries[index-1]. Any missing or
  // out-of-range step gives nothing.
  const auto entry = Pick(tab->value("entries"), tab->value("index"));
  if (!entry) return std::nullopt;
  const QString url = entry->value("url").toString();
  if (url.isEmpty()) return std::nullopt;
  return Page{url, entry->value("title").toString()};
}

std::optional<Page> FirefoxShownPage(const QString& home, const QString& configHome) {
  for (const QString& profile : FirefoxProfiles(home, configHome)) {
    if (!ProfileRunning(profile)) continue;
    QFile f(profile + "/sessionstore-backups/recovery.jsonlz4");
    // An oversized store is skipped before it is read into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSession) continue;
    const auto json = DecodeMozLz4(f.readAll());
    if (!json) continue;
    if (auto page = ShownPageOf(*json)) return page;
  }
  return std::nullopt;
}

}  // namespace quillary::browser
