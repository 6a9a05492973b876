// What the tests with a real browser share: Debian's chromium, headless, in
// a profile of its own with its debugging port, beside a small web server of
// the test on 127.0.0.1 that logs the paths it was asked for.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "platform/browser/processes.h"

namespace quillary::test {

// python3's http.server on a free port, serving `root`.
class PageServer {
 public:
  explicit PageServer(const QString& root) {
    server_.setProgram("python3");
    server_.setArguments({"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", root});
    server_.start();
    QDeadlineTimer t(10000);
    QByteArray out;
    while (!t.hasExpired() && port_ == 0 && server_.waitForReadyRead(int(t.remainingTime()))) {
      out += server_.readAllStandardOutput();
      const auto m = QRegularExpression("port (\\d+)").match(QString::fromUtf8(out));
      if (m.hasMatch()) port_ = m.captured(1).toInt();
    }
  }
  ~PageServer() {
    server_.kill();
    server_.waitForFinished(3000);
  }
  int Port() const { return port_; }
  QString Url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(port_).arg(path); }
  // Waits until the server was asked for `path`.
  bool WaitForRequest(const QString& path, int ms = 10000) {
    QDeadlineTimer t(ms);
    while (!t.hasExpired()) {
      log_ += server_.readAllStandardError();
      if (log_.contains(("\"GET " + path + " HTTP").toUtf8())) return true;
      server_.waitForReadyRead(100);
    }
    return false;
  }

 private:
  QProcess server_;
  QByteArray log_;
  int port_ = 0;
};

// chromium --headless with --remote-debugging-port=0 and its own profile,
// showing `startUrl`.
class HeadlessChromium {
 public:
  explicit HeadlessChromium(const QString& startUrl) {
    QStringList args = {"--headless", "--remote-debugging-port=0", "--user-data-dir=" + profile_.path(),
                        "--no-first-run", "--disable-gpu", "--no-default-browser-check", "--disable-extensions",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync",
                        startUrl};
    if (::getuid() == 0) args.prepend("--no-sandbox");
    // Debian's wrapper script only adds start-up time.
    const QString direct = "/usr/lib/chromium/chromium";
    process_.setProgram(QFile::exists(direct) ? direct : QString("chromium"));
    process_.setArguments(args);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    process_.start();
    process_.waitForStarted(10000);
  }
  ~HeadlessChromium() {
    // Its profile is thrown away: nothing to shut down cleanly.
    process_.kill();
    process_.waitForFinished(3000);
  }
  QString ProfileDir() const { return profile_.path(); }
  QString PortFile() const { return profile_.filePath("DevToolsActivePort"); }
  // The browser wrote its port.
  bool WaitUntilListening(int ms = 15000) {
    QDeadlineTimer t(ms);
    while (!t.hasExpired()) {
      QFile f(PortFile());
      if (f.open(QIODevice::ReadOnly) && f.readLine().trimmed().toInt() > 0) return true;
      QThread::msleep(50);
    }
    return false;
  }
  // This test's browser among the user's processes.
  std::vector<browser::BrowserProcess> Mine() const {
    std::vector<browser::BrowserProcess> out;
    for (const auto& p : browser::RunningBrowsers())
      if (browser::OptionValue(p.argv, "user-data-dir") == profile_.path()) out.push_back(p);
    return out;
  }

 private:
  QTemporaryDir profile_;
  QProcess process_;
};

}  // namespace quillary::test
