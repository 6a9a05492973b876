// The browser link's seam to the desktop: reading the address and title of
// the page a running browser shows, and handing an address to a browser.
// The link's logic sees only this interface; the desktop's ways sit behind it.
#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quillary::browser {

struct Page {
  QString address;
  QString title;
};

enum class CaptureStatus {
  Found,
  NotFound,
  // The browser shows a newer page than the one it has saved so far.
  NotSaved,
};

struct Capture {
  CaptureStatus status = CaptureStatus::NotFound;
  Page page;
};

class BrowserWays {
 public:
  virtual ~BrowserWays() = default;
  // The shown page. `titleOnly`: the caller wants the title alone, which
  // a browser's window caption may give when nothing else does.
  virtual Capture CapturePage(bool titleOnly) = 0;
  // True when a browser (or the desktop's handler) took the address.
  virtual bool Send(const QString& address) = 0;
};

// Where the desktop keeps what the ways look at; read from the process
// environment once, by the program's wiring.
struct Desktop {
  QString home;
  QString configHome;  // $XDG_CONFIG_HOME, else home/.config
  QString display;     // $DISPLAY; empty: no X server
  static Desktop FromEnvironment();
};

// The ways of this desktop, in their order: a Chromium-family browser's
// debugging endpoint, Firefox's session store, the browser window's caption
// (title only); for sending the endpoint, the running browser's own command,
// and `openDefault` (the desktop's default handler, given by the window
// layer). Each way gives up within about a second.
std::unique_ptr<BrowserWays> MakeDesktopWays(const Desktop& desktop,
                                             std::function<bool(const QString&)> openDefault);

// The ways the program uses; tests put fakes in place.
BrowserWays& Ways();
void SetWays(BrowserWays* ways);

}  // namespace quillary::browser
