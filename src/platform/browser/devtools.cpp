/*
 * Finds the remote debugging port of a running Chromium-family browser and uses it over loopback
 * HTTP. DevToolsPorts gathers candidate ports, first from the command lines of the running
 * processes and then from DevToolsActivePort files; repeats are dropped and first-seen order is
 * kept. DevToolsActivePage sends GET /json/list through LocalHttp, and ActivePageOf picks a page
 * from the reply. DevToolsOpen asks for a new tab and then activates it. Both calls in
 * DevToolsOpen share the caller's single deadline, so the second gets only the time the first
 * left.
 */
#include "platform/browser/devtools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>

namespace quillary::browser {

namespace {

// Profile directories under $XDG_CONFIG_HOME of the Chromium family.
const char* const kProfileDirs[] = {
    "chromium",           "google-chrome",      "google-chrome-beta", "google-chrome-unstable",
    "BraveSoftware/Brave-Browser", "microsoft-edge", "microsoft-edge-beta", "vivaldi", "opera"};

}  // namespace

std::optional<int> ReadActivePortFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  // readLine stops at the first newline, so only the first line counts. For example, "9222\n..."
  // gives 9222, while "0", "70000" or text gives nothing.
  const int port = f.readLine(64).trimmed().toInt(&ok);
  if (!ok || port <= 0 || port > 65535) return std::nullopt;
  return port;
}

std::vector<int> DevToolsPorts(const std::vector<BrowserProcess>& processes, const QString& configHome) {
  std::vector<int> ports;
  // Skips empty optionals and ports already taken, so the vector stays in the order the ports were
  // first found.
  auto add = [&ports](std::optional<int> p) {
    if (p && std::find(ports.begin(), ports.end(), *p) == ports.end()) ports.push_back(*p);
  };
  for (const BrowserProcess& p : processes) {
    // HasOption accepts only the double-dash forms, so a process started with
    // "-remote-debugging-port" is not considered.
    if (p.family != Family::Chromium || !HasOption(p.argv, "remote-debugging-port")) continue;
    bool ok = false;
    const int port = OptionValue(p.argv, "remote-debugging-port").toInt(&ok);
    // "--remote-debugging-port=0" lets the browser pick the port, so 0 is not used as a value.
    // Like a non-number, it falls through to the port the browser wrote into its profile.
    if (ok && port > 0) {
      add(port);
      continue;
    }
    const QString dir = OptionValue(p.argv, "user-data-dir");
    // A process without --user-data-dir adds nothing here, but the profile scan below may still
    // find its port.
    if (!dir.isEmpty()) add(ReadActivePortFile(QDir(dir).filePath("DevToolsActivePort")));
  }
  // An empty configHome skips the scan of the known profile directories.
  if (!configHome.isEmpty())
    for (const char* d : kProfileDirs)
      add(ReadActivePortFile(QDir(configHome).filePath(QString(d) + "/DevToolsActivePort")));
  return ports;
}

QString DecodeHtmlEntities(const QString& text) {
  static const std::pair<const char*, char16_t> kNamed[] = {
      {"amp", u'&'}, {"lt", u'<'}, {"gt", u'>'}, {"quot", u'"'}, {"apos", u'\''}, {"nbsp", u'\u00a0'}};
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // Only an '&' that has a ';' later in the text can start an entity. Every other character is
    // copied as it stands.
    const qsizetype semi = text[i] == '&' ? text.indexOf(';', i + 1) : -1;
    // This keeps a stray '&' from eating text. In "a & b; c" the span from '&' to ';' is short
    // enough, but " b" is no known name, so the '&' is copied and the scan goes on after it.
    if (semi < 0 || semi - i > 10) {
      out += text[i];
      continue;
    }
    const QString name = text.mid(i + 1, semi - i - 1);
    std::optional<char32_t> c;
    if (name.startsWith('#')) {
      bool ok = false;
      // "&#233;" is read as decimal and "&#x41;" or "&#X41;" as hex. Zero, surrogate code points
      // and values above U+10FFFF are left undecoded.
      const uint v = name.startsWith("#x", Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
      if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF)) c = char32_t(v);
    } else {
      for (const auto& [n, ch] : kNamed)
        if (name == n) c = ch;
    }
    if (!c) {
      out += text[i];
      continue;
    }
    out += QString::fromUcs4(&*c, 1);
    // The loop's ++i then steps past the ';'.
    i = semi;
  }
  return out;
}

std::optional<Page> ActivePageOf(const QByteArray& listJson) {
  const QJsonDocument doc = QJsonDocument::fromJson(listJson);
  if (!doc.isArray()) return std::nullopt;
  for (const QJsonValue& v : doc.array()) {
    const QJsonObject o = v.toObject();
    const QString url = o.value("url").toString();
    // Reply order decides which page counts as active: the first entry of type "page" whose URL is
    // not on devtools: is taken.
    if (o.value("type").toString() != "page" || url.startsWith("devtools:")) continue;
    return Page{url, DecodeHtmlEntities(o.value("title").toString())};
  }
  return std::nullopt;
}

std::optional<Page> DevToolsActivePage(int port, Deadline deadline) {
  const auto reply = LocalHttp(port, "GET", "/json/list", deadline);
  // Any status other than 200 counts as no answer.
  if (!reply || reply->status != 200) return std::nullopt;
  return ActivePageOf(reply->body);
}

bool DevToolsOpen(int port, const QString& address, Deadline deadline) {
  // Current Chromium refuses GET here.
  const QByteArray encoded = QUrl::toPercentEncoding(address);
  const auto reply = LocalHttp(port, "PUT", "/json/new?" + encoded, deadline);
  if (!reply || reply->status != 200) return false;
  // A reply body without an id skips activation. The activation reply is not checked, and success
  // rests only on /json/new.
  const QString id = QJsonDocument::fromJson(reply->body).object().value("id").toString();
  // The new tab shows already; bringing it to the front is a courtesy.
  if (!id.isEmpty()) LocalHttp(port, "GET", "/json/activate/" + QUrl::toPercentEncoding(id), deadline);
  return true;
}

}  // namespace quillary::browser
