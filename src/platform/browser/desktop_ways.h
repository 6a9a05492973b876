// The browser ways of a Linux desktop in their order; each way gives up
// within its own second and the next one runs.
#pragma once

#include <functional>
#include <vector>

#include "platform/browser/browser_ways.h"
#include "platform/browser/processes.h"

namespace quillary::browser {

class DesktopWays final : public BrowserWays {
 public:
  DesktopWays(Desktop desktop, std::function<bool(const QString&)> openDefault,
              std::function<std::vector<BrowserProcess>()> processes = RunningBrowsers);

  Capture CapturePage(bool titleOnly) override;
  bool Send(const QString& address) override;

  // Starting a browser's own command; tests record it instead.
  std::function<bool(const QString& program, const QStringList& args)> startProgram;

 private:
  Family DefaultFamily() const;
  bool SendThroughProcess(const QString& address);

  Desktop desktop_;
  std::function<bool(const QString&)> openDefault_;
  std::function<std::vector<BrowserProcess>()> processes_;
};

}  // namespace quillary::browser
