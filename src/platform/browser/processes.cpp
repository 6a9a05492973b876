/*
 * Lists this user's browser main processes from /proc and reads options from their command lines.
 * RunningBrowsers takes the numeric /proc entries owned by the real uid, splits each cmdline at
 * its NULs, and sorts argv[0] into a family with FamilyOf. It then drops Chromium helpers, which
 * carry --type, and Firefox content processes, which carry -contentproc. OptionValue and HasOption
 * read single options from such an argv, and ProcessAlive checks a pid by signal 0.
 */
#include "platform/browser/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quillary::browser {

Family FamilyOf(const QString& program) {
  // Only the lower-cased file name counts, exactly. "/usr/lib/chromium/Chromium" is Chromium,
  // while "chrome-sandbox" is None.
  const QString name = QFileInfo(program).fileName().toLower();
  static const char* const kChromium[] = {"chromium", "chromium-browser", "chrome", "google-chrome",
                                          "google-chrome-stable", "google-chrome-beta", "google-chrome-unstable",
                                          "brave", "brave-browser", "microsoft-edge", "msedge", "vivaldi",
                                          "vivaldi-bin", "opera"};
  for (const char* c : kChromium)
    if (name == c) return Family::Chromium;
  if (name == "firefox" || name == "firefox-esr" || name == "firefox-bin") return Family::Firefox;
  return Family::None;
}

QString OptionValue(const QStringList& argv, const QString& name) {
  // argv[0] is the program and is skipped. For {"chromium", "--user-data-dir", "/tmp/p"} the
  // result is "/tmp/p". A bare key as the last argument gives nothing.
  for (qsizetype i = 1; i < argv.size(); ++i) {
    const QString& a = argv[i];
    for (const QString& dash : {QStringLiteral("--"), QStringLiteral("-")}) {
      const QString key = dash + name;
      if (a.startsWith(key + "=")) return a.mid(key.size() + 1);
      if (a == key && i + 1 < argv.size()) return argv[i + 1];
    }
  }
  return {};
}

bool HasOption(const QStringList& argv, const QString& name) {
  for (qsizetype i = 1; i < argv.size(); ++i)
    if (argv[i] == "--" + name || argv[i].startsWith("--" + name + "=")) return true;
  return false;
}

std::vector<BrowserProcess> RunningBrowsers() {
  std::vector<BrowserProcess> out;
  const uid_t me = ::getuid();
  const QStringList entries = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& e : entries) {
    bool ok = false;
    const pid_t pid = pid_t(e.toInt(&ok));
    if (!ok) continue;
    struct stat st {};
    // The /proc/<pid> entry belongs to the process's owner. Comparing it with the real uid keeps
    // other users' browsers out.
    if (::stat(("/proc/" + e).toLocal8Bit().constData(), &st) != 0 || st.st_uid != me) continue;
    QFile f("/proc/" + e + "/cmdline");
    if (!f.open(QIODevice::ReadOnly)) continue;
    // At most 256 KiB of the command line is read.
    QByteArray raw = f.read(256 * 1024);
    // The trailing NUL is chopped so that splitting does not add an empty last argument. An empty
    // cmdline, as kernel threads have, is skipped.
    if (raw.endsWith('\0')) raw.chop(1);
    if (raw.isEmpty()) continue;
    QStringList argv;
    for (const QByteArray& part : raw.split('\0')) argv << QString::fromLocal8Bit(part);
    const Family family = FamilyOf(argv[0]);
    if (family == Family::None) continue;
    if (OptionValue(argv, "type").size() > 0 || argv.contains("-contentproc")) continue;
    out.push_back({pid, argv, family});
  }
  return out;
}

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  // Signal 0 only checks that the pid exists. EPERM means it exists but belongs to someone else.
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

}  // namespace quillary::browser
