#include "platform/browser/local_http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quillary::browser {

namespace {

int MillisLeft(Deadline deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // The result is never negative, and poll is never asked to wait past the deadline.
  return left.count() > 0 ? int(left.count()) : 0;
}

bool WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    const int ms = MillisLeft(deadline);
    if (ms <= 0) return false;
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, ms);
    if (r > 0) return true;
    // EINTR retries with the time that is left, recomputed. A timeout or any other error gives
    // false.
    if (r == 0 || errno != EINTR) return false;
  }
}

class Socket {
 public:
  // The socket is non-blocking so that every wait goes through poll and its deadline. CLOEXEC
  // keeps it out of started programs. On failure fd_ is -1.
  Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The body once the headers and, where given, Content-Length bytes are in.
std::optional<HttpReply> Parse(const QByteArray& data, bool closed) {
  const qsizetype end = data.indexOf("\r\n\r\n");
  if (end < 0) return std::nullopt;
  const QList<QByteArray> lines = data.left(end).split('\n');
  const QList<QByteArray> status = lines.value(0).trimmed().split(' ');
  // A reply that does not look like HTTP gives an empty reply with status 0 rather than nothing,
  // so reading stops and callers that check for 200 fail.
  if (status.size() < 2 || !status[0].startsWith("HTTP/")) return HttpReply{};
  HttpReply reply;
  reply.status = status[1].toInt();
  qsizetype length = -1;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    // The header name is matched without regard to case, and the last Content-Length wins. A
    // negative or non-numeric value counts as absent.
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
      bool ok = false;
      length = line.mid(colon + 1).trimmed().toLongLong(&ok);
      if (!ok || length < 0) length = -1;
    }
  }
  const QByteArray body = data.mid(end + 4);
  if (length >= 0) {
    // A short body waits for more data. If the peer has already closed, this nothing becomes
    // LocalHttp's answer.
    if (body.size() < length) return std::nullopt;
    reply.body = body.left(length);
    return reply;
  }
  if (!closed) return std::nullopt;
  reply.body = body;
  return reply;
}

}  // namespace

std::optional<HttpReply> LocalHttp(int port, const char* method, const QByteArray& target, Deadline deadline) {
  if (port <= 0 || port > 65535) return std::nullopt;
  Socket s;
  if (s.fd() < 0) return std::nullopt;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A non-blocking connect normally reports EINPROGRESS. Completion is awaited as writability, and
  // its outcome is read from SO_ERROR.
  if (::connect(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (errno != EINPROGRESS || !WaitFor(s.fd(), POLLOUT, deadline)) return std::nullopt;
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return std::nullopt;
  }
  // "Content-Length: 0" gives the PUT an explicit empty body. "Connection: close" lets a reply
  // without a length end when the server closes.
  const QByteArray request = QByteArray(method) + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                             QByteArray::number(port) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  qsizetype sent = 0;
  while (sent < request.size()) {
    if (!WaitFor(s.fd(), POLLOUT, deadline)) return std::nullopt;
    // MSG_NOSIGNAL makes a closed peer return EPIPE instead of raising SIGPIPE.
    const ssize_t n = ::send(s.fd(), request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) return std::nullopt;
    if (n > 0) sent += n;
  }
  QByteArray data;
  constexpr qsizetype kMaxReply = 16 * 1024 * 1024;
  char buffer[16384];
  for (;;) {
    if (!WaitFor(s.fd(), POLLIN, deadline)) return std::nullopt;
    const ssize_t n = ::recv(s.fd(), buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return std::nullopt;
    }
    // The peer has closed: parse what came, with a length-less body allowed.
    if (n == 0) return Parse(data, true);
    data.append(buffer, n);
    // Replies over 16 MiB are dropped rather than grown further.
    if (data.size() > kMaxReply) return std::nullopt;
    if (auto r = Parse(data, false)) return r;
  }
}

}  // namespace quillary::browser
