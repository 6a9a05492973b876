// A Chromium-family browser's remote debugging endpoint: finding its port
// (from this user's browser processes and the DevToolsActivePort files of
// the known profile directories), reading the active page and opening a new
// one.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/browser/browser_ways.h"
#include "platform/browser/local_http.h"
#include "platform/browser/processes.h"

namespace quillary::browser {

// The port in the first line of a DevToolsActivePort file; nothing when it
// is missing or not a port.
std::optional<int> ReadActivePortFile(const QString& path);
// The ports to try, without repeats: first those of `processes` (their
// --remote-debugging-port, or 0 and the file in their --user-data-dir), then
// the files under `configHome`.
std::vector<int> DevToolsPorts(const std::vector<BrowserProcess>& processes, const QString& configHome);

// "&amp;", "&#233;", ... as the characters they stand for.
QString DecodeHtmlEntities(const QString& text);
// The first "page" of a /json/list reply that is not on devtools:.
std::optional<Page> ActivePageOf(const QByteArray& listJson);

std::optional<Page> DevToolsActivePage(int port, Deadline deadline);
bool DevToolsOpen(int port, const QString& address, Deadline deadline);

}  // namespace quillary::browser
