// A minimal HTTP/1.1 client for a browser's debugging endpoint on this
// machine's loopback address: one request per connection, a hard deadline,
// no redirects, no proxies.
#pragma once

#include <QByteArray>
#include <QList>
#include <chrono>
#include <optional>

namespace quillary::browser {

using Deadline = std::chrono::steady_clock::time_point;

struct HttpReply {
  int status = 0;
  QByteArray body;
};

// `method` "GET" or "PUT"; `target` the request target ("/json/list").
// Nothing when the port does not answer a whole reply before `deadline`.
std::optional<HttpReply> LocalHttp(int port, const char* method, const QByteArray& target, Deadline deadline);

}  // namespace quillary::browser
