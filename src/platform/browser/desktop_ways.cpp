/*
 * Provides this desktop's ways of capturing the shown page and sending an address. CapturePage
 * tries the DevTools ports first, then Firefox's session store checked against the topmost
 * window's caption, then the caption alone for a title. Send checks the address, then tries
 * DevTools, then starts a running browser's own program, then the default handler. Ways() returns
 * the installed BrowserWays, or else a plain DesktopWays made on first use.
 */
#include "platform/browser/desktop_ways.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <algorithm>

#include "platform/browser/address_safety.h"
#include "platform/browser/devtools.h"
#include "platform/browser/firefox_session.h"
#include "platform/browser/x11_windows.h"

namespace quillary::browser {

namespace {

constexpr auto kWayTime = std::chrono::milliseconds(1000);

// Each call makes one deadline that all of its ports share, so trying many ports does not multiply
// the wait.
Deadline NextDeadline() { return std::chrono::steady_clock::now() + kWayTime; }

// Set by SetWays and not owned here.
BrowserWays* installed = nullptr;

}  // namespace

Desktop Desktop::FromEnvironment() {
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  Desktop d;
  d.home = env.value("HOME");
  d.configHome = env.value("XDG_CONFIG_HOME");
  if (d.configHome.isEmpty()) d.configHome = d.home + "/.config";
  d.display = env.value("DISPLAY");
  return d;
}

std::unique_ptr<BrowserWays> MakeDesktopWays(const Desktop& desktop, std::function<bool(const QString&)> openDefault) {
  return std::make_unique<DesktopWays>(desktop, std::move(openDefault));
}

BrowserWays& Ways() {
  if (installed) return *installed;
  // Without the window layer's handler the default way is left out.
  static DesktopWays plain(Desktop::FromEnvironment(), nullptr);
  return plain;
}

void SetWays(BrowserWays* ways) { installed = ways; }

DesktopWays::DesktopWays(Desktop desktop, std::function<bool(const QString&)> openDefault,
                         std::function<std::vector<BrowserProcess>()> processes)
    : desktop_(std::move(desktop)), openDefault_(std::move(openDefault)), processes_(std::move(processes)) {
  startProgram = [](const QString& program, const QStringList& args) {
    // A detached start lets the browser keep running without this process.
    return QProcess::startDetached(program, args);
  };
}

Capture DesktopWays::CapturePage(bool titleOnly) {
  // With no process lister, the list of running browsers is empty.
  const std::vector<BrowserProcess> running = processes_ ? processes_() : std::vector<BrowserProcess>{};
  Deadline deadline = NextDeadline();
  for (int port : DevToolsPorts(running, desktop_.configHome)) {
    if (auto page = DevToolsActivePage(port, deadline)) return {CaptureStatus::Found, *page};
    // Once the shared deadline has passed, no further port is tried.
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  if (auto page = FirefoxShownPage(desktop_.home, desktop_.configHome)) {
    // Firefox writes its store every few seconds: a Firefox window in front
    // whose caption names another page shows what the store does not hold yet.
    const auto top = TopmostBrowserWindow(desktop_.display);
    // For example, a store title "News" under a Firefox caption whose title is "Weather" gives
    // NotSaved. A window of another family, or no window at all, accepts the stored page.
    if (top && top->family == Family::Firefox && !TitleOfCaption(top->caption).startsWith(page->title))
      return {CaptureStatus::NotSaved, {}};
    return {CaptureStatus::Found, *page};
  }
  if (titleOnly) {
    if (const auto top = TopmostBrowserWindow(desktop_.display)) {
      // Only the title is known here, so the address is left empty.
      return {CaptureStatus::Found, {QString(), TitleOfCaption(top->caption)}};
    }
  }
  // Nothing found gives NotFound with an empty page.
  return {};
}

Family DesktopWays::DefaultFamily() const {
  for (const QString& file : {desktop_.configHome + "/mimeapps.list",
                              desktop_.home + "/.local/share/applications/mimeapps.list"}) {
    if (!QFile::exists(file)) continue;
    QSettings s(file, QSettings::IniFormat);
    QString handler = s.value("Default Applications/x-scheme-handler/http").toString();
    // For example, "org.mozilla.firefox.desktop;x.desktop" keeps the first entry, drops ".desktop"
    // and takes the last dot part, which is "firefox".
    handler = handler.section(';', 0, 0).remove(".desktop").section('.', -1);
    const Family f = FamilyOf(handler);
    if (f != Family::None) return f;
    // Names that FamilyOf does not know are matched by substring instead.
    if (handler.contains("firefox", Qt::CaseInsensitive)) return Family::Firefox;
    if (handler.contains("chrom", Qt::CaseInsensitive)) return Family::Chromium;
  }
  return Family::None;
}

bool DesktopWays::SendThroughProcess(const QString& address) {
  std::vector<BrowserProcess> running = processes_ ? processes_() : std::vector<BrowserProcess>{};
  const Family preferred = DefaultFamily();
  // Processes of the default family move to the front, and each group keeps its order.
  std::stable_partition(running.begin(), running.end(),
                        [preferred](const BrowserProcess& p) { return p.family == preferred; });
  for (const BrowserProcess& p : running) {
    QStringList args;
    // Chromium is given its user data dir so the address reaches that running profile. Other
    // browsers get --profile and --new-tab.
    if (p.family == Family::Chromium) {
      const QString dir = OptionValue(p.argv, "user-data-dir");
      if (!dir.isEmpty()) args << "--user-data-dir=" + dir;
      args << address;
    } else {
      const QString profile = OptionValue(p.argv, "profile");
      if (!profile.isEmpty()) args << "--profile" << profile;
      args << "--new-tab" << address;
    }
    // The first process whose program starts ends the search.
    if (startProgram && startProgram(p.argv[0], args)) return true;
  }
  return false;
}

bool DesktopWays::Send(const QString& address) {
  // A refused address reaches none of the ways.
  if (!MayGoToBrowser(address)) return false;
  const std::vector<BrowserProcess> running = processes_ ? processes_() : std::vector<BrowserProcess>{};
  Deadline deadline = NextDeadline();
  for (int port : DevToolsPorts(running, desktop_.configHome)) {
    if (DevToolsOpen(port, address, deadline)) return true;
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  if (SendThroughProcess(address)) return true;
  // openDefault_ may be empty, as it is in Ways()' plain instance, and then this gives false.
  return MayGoToDefaultHandler(address) && openDefault_ && openDefault_(address);
}

}  // namespace quillary::browser
