// The desktop's browser ways: Firefox's session store from files the test
// writes, a real headless Chromium's debugging endpoint, window captions under
// a private Xvfb, and a stand-in browser that records what it is started with.
#include <gtest/gtest.h>
#include <lz4.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstring>

#include "internet/live_browser.h"
#include "platform/browser/address_safety.h"
#include "platform/browser/desktop_ways.h"
#include "platform/browser/devtools.h"
#include "platform/browser/firefox_session.h"
#include "platform/browser/x11_windows.h"

namespace quillary::browser {
namespace {

// Creates the parent directories first; true only when the file opened and every byte was written.
bool Write(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Little-endian, as the mozLz4 header stores the decompressed size.
QByteArray Le32(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
  return b;
}

// One LZ4 sequence of literals only, made by hand.
QByteArray LiteralBlock(const QByteArray& data) {
  QByteArray b;
  qsizetype n = data.size();
  // The token's high nibble holds the literal count when it is below 15. Otherwise the nibble is
  // 15 and the rest follows as 255-bytes plus a final byte under 255. For 300 bytes: token 0xF0,
  // then the remaining 285 becomes one 255 byte and a 30 byte, since 15 + 255 + 30 = 300.
  if (n < 15) {
    b += char(n << 4);
  } else {
    b += char(0xF0);
    n -= 15;
    while (n >= 255) {
      b += char(255);
      n -= 255;
    }
    b += char(n);
  }
  return b + data;
}

// File layout: the eight-byte magic, the decompressed size, then one block.
QByteArray MozLz4(const QByteArray& block, quint32 size) { return QByteArray("mozLz40\0", 8) + Le32(size) + block; }

QByteArray Compressed(const QByteArray& json) {
  // The buffer is sized by the library's worst-case bound, then cut to the length the compressor
  // returns.
  QByteArray out(LZ4_compressBound(int(json.size())), '\0');
  const int n = LZ4_compress_default(json.constData(), out.data(), int(json.size()), int(out.size()));
  out.truncate(n);
  return out;
}

const QByteArray kSession = R"({
  "selectedWindow": 2,
  "windows": [
    {"selected": 1, "tabs": [{"index": 1, "entries": [{"url": "http://w1/", "title": "W1"}]}]},
    {"selected": 2, "tabs": [
      {"index": 1, "entries": [{"url": "http://w2t1/", "title": "W2T1"}]},
      {"index": 2, "entries": [{"url": "http://w2t2e1/", "title": "W2T2E1"},
                               {"url": "http://w2t2e2/", "title": "Caf\u00e9 & co"},
                               {"url": "http://w2t2e3/", "title": "W2T2E3"}]}]}
  ]
})";

// Each row rewrites one index in the session and states the page expected. A window index of 0
// falls back to the first window, as 1 does. An index past the end (window 3, tab 5, entry 4), or
// a negative window, gives no page.
TEST(FirefoxStore, PicksWindowTabAndEntryByTheirOneBasedIndexes) {
  struct Case {
    const char* from;
    const char* to;
    std::optional<QString> url;
  } cases[] = {
      {"", "", "http://w2t2e2/"},
      {"\"selectedWindow\": 2", "\"selectedWindow\": 0", "http://w1/"},
      {"\"selectedWindow\": 2", "\"selectedWindow\": 1", "http://w1/"},
      {"\"selected\": 2", "\"selected\": 1", "http://w2t1/"},
      {"\"index\": 2, \"entries\": [{\"url\": \"http://w2t2e1/", "\"index\": 3, \"entries\": [{\"url\": \"http://w2t2e1/",
       "http://w2t2e3/"},
      {"\"selectedWindow\": 2", "\"selectedWindow\": 3", std::nullopt},
      {"\"selected\": 2", "\"selected\": 5", std::nullopt},
      {"\"index\": 2, \"entries\": [{\"url\": \"http://w2t2e1/", "\"index\": 4, \"entries\": [{\"url\": \"http://w2t2e1/",
       std::nullopt},
      {"\"selectedWindow\": 2", "\"selectedWindow\": -1", std::nullopt},
  };
  for (const Case& c : cases) {
    QByteArray json = kSession;
    json.replace(c.from, c.to);
    const auto page = ShownPageOf(json);
    SCOPED_TRACE(c.to);
    ASSERT_EQ(page.has_value(), c.url.has_value());
    if (page) {
      EXPECT_EQ(page->address, *c.url);
    }
  }
  EXPECT_EQ(ShownPageOf(kSession)->title, QString::fromUtf8("Café & co"));
}

// Three blocks all decode back to their input: a literals-only block made by hand, a tiny one on
// the short-token path, and a block from the LZ4 library.
TEST(FirefoxStore, DecodesHandMadeAndLibraryBlocks) {
  EXPECT_EQ(DecodeMozLz4(MozLz4(LiteralBlock(kSession), quint32(kSession.size()))), kSession);
  EXPECT_EQ(DecodeMozLz4(MozLz4(LiteralBlock("{}"), 2)), QByteArray("{}"));
  EXPECT_EQ(DecodeMozLz4(MozLz4(Compressed(kSession), quint32(kSession.size()))), kSession);
}

// Each file is broken in one way, and every one must be refused. After the loop, text that is not
// JSON, a top-level array and a non-array windows value give no page either.
TEST(FirefoxStore, DamagedFilesAreRefused) {
  const QByteArray block = LiteralBlock(kSession);
  const quint32 size = quint32(kSession.size());
  struct Case {
    const char* what;
    QByteArray file;
  } cases[] = {
      {"bad magic", QByteArray("mozLz41\0", 8) + Le32(size) + block},
      {"size beyond the data", MozLz4(block, size + 100)},
      {"truncated block", MozLz4(block.left(block.size() / 2), size)},
      {"size 0xFFFFFFFF", MozLz4(block, 0xFFFFFFFFu)},
      {"size 0", MozLz4(block, 0)},
      {"header only", QByteArray("mozLz40\0", 8) + Le32(size)},
      {"shorter than a header", QByteArray("mozLz4")},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeMozLz4(c.file).has_value()) << c.what;
  EXPECT_FALSE(ShownPageOf("not json").has_value());
  EXPECT_FALSE(ShownPageOf("[1, 2]").has_value());
  EXPECT_FALSE(ShownPageOf(R"({"windows": 5})").has_value());
}

// A Firefox home with one profile whose lock names `pid`.
struct FirefoxHome {
  QTemporaryDir home;
  QString Profile() const { return home.filePath(".mozilla/firefox/abc.default"); }
  // Writes profiles.ini naming one relative profile, the compressed store at its recovery path,
  // and a lock link whose target names `pid`. The old lock is removed first because symlink fails
  // when the path exists.
  void Make(pid_t pid, const QByteArray& store) {
    Write(home.filePath(".mozilla/firefox/profiles.ini"),
          "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\nPath=abc.default\n");
    Write(Profile() + "/sessionstore-backups/recovery.jsonlz4", store);
    QFile::remove(Profile() + "/lock");
    ASSERT_EQ(::symlink(QByteArray("127.0.0.1:+" + QByteArray::number(pid)).constData(),
                        QFile::encodeName(Profile() + "/lock").constData()),
              0);
  }
};

// The child exits at once and is reaped, so the pid names no running process.
pid_t DeadPid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A lock naming this test's own pid marks the profile as running, and its shown page is read. The
// same profile with a dead pid in its lock gives no page.
TEST(FirefoxStore, ReadsTheRunningProfileOnly) {
  FirefoxHome f;
  f.Make(::getpid(), MozLz4(Compressed(kSession), quint32(kSession.size())));
  const QString config = f.home.filePath(".config");
  EXPECT_EQ(FirefoxProfiles(f.home.path(), config), QStringList{f.Profile()});
  const auto page = FirefoxShownPage(f.home.path(), config);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->address, "http://w2t2e2/");

  f.Make(DeadPid(), MozLz4(Compressed(kSession), quint32(kSession.size())));
  EXPECT_FALSE(FirefoxShownPage(f.home.path(), config));
}

// The store is cut to 40 bytes of block. With no processes and no display, nothing else can
// answer, so the damaged store yields NotFound.
TEST(FirefoxStore, ADamagedStoreFailsTheWay) {
  FirefoxHome f;
  f.Make(::getpid(), MozLz4(LiteralBlock(kSession).left(40), quint32(kSession.size())));
  DesktopWays ways({f.home.path(), f.home.filePath(".config"), QString()}, nullptr, [] {
    return std::vector<BrowserProcess>{};
  });
  EXPECT_EQ(ways.CapturePage(false).status, CaptureStatus::NotFound);
}

// ================================================================ Chromium

TEST(DevTools, FindsPortsFromProcessesAndProfileFiles) {
  QTemporaryDir d;
  Write(d.filePath("own/DevToolsActivePort"), "4711\n/devtools/browser/x\n");
  Write(d.filePath("config/chromium/DevToolsActivePort"), "4712\n/devtools/browser/y\n");
  Write(d.filePath("config/google-chrome/DevToolsActivePort"), "4711\n");
  Write(d.filePath("config/vivaldi/DevToolsActivePort"), "not a port\n");
  // Process 1 names its port. Process 2 asks for port 0, so its port 4711 is read from
  // DevToolsActivePort in its own user-data-dir. Process 3's directory has no file. The config
  // directories then add 4712, repeat 4711 (dropped) and hold an unreadable line (skipped), giving
  // 9333, 4711, 4712 in that order.
  std::vector<BrowserProcess> ps = {
      {1, {"/usr/lib/chromium/chromium", "--remote-debugging-port=9333"}, Family::Chromium},
      {2, {"/usr/bin/google-chrome", "--remote-debugging-port=0", "--user-data-dir=" + d.filePath("own")},
       Family::Chromium},
      {3, {"/usr/bin/chromium", "--user-data-dir=/nowhere"}, Family::Chromium},
  };
  EXPECT_EQ(DevToolsPorts(ps, d.filePath("config")), (std::vector<int>{9333, 4711, 4712}));
}

// The service worker and the DevTools page are passed over, so the first ordinary page wins. In
// its title, named and numeric entities are decoded, while an unknown entity and a bare & stay as
// written. An empty list, or an object instead of a list, gives no page.
TEST(DevTools, ActivePageIsTheFirstPageWithDecodedTitle) {
  const QByteArray list = R"([
    {"type": "service_worker", "url": "http://sw/", "title": "sw"},
    {"type": "page", "url": "devtools://devtools/inspector.html", "title": "DevTools"},
    {"type": "page", "url": "http://shown/", "title": "Fish &amp; Chips &#233;&#x20AC; &lt;b&gt; &bogus; &"},
    {"type": "page", "url": "http://older/", "title": "older"}])";
  const auto page = ActivePageOf(list);
  ASSERT_TRUE(page);
  EXPECT_EQ(page->address, "http://shown/");
  EXPECT_EQ(page->title, QString::fromUtf8("Fish & Chips é€ <b> &bogus; &"));
  EXPECT_FALSE(ActivePageOf("[]"));
  EXPECT_FALSE(ActivePageOf("{\"type\": \"page\"}"));
}

class LiveChromium : public ::testing::Test {
 protected:
  // The served page's title is UTF-8 with an &amp; entity. SetUp waits for the port file and for
  // the server to log the page's request, so the browser has started loading it before any test
  // runs.
  void SetUp() override {
    Write(pages.filePath("a.html"),
          "<html><head><meta charset=\"utf-8\"><title>Caf\xc3\xa9 &amp; Cr\xc3\xa8me</title></head>"
          "<body>a</body></html>");
    server = std::make_unique<test::PageServer>(pages.path());
    ASSERT_GT(server->Port(), 0);
    chromium = std::make_unique<test::HeadlessChromium>(server->Url("/a.html"));
    ASSERT_TRUE(chromium->WaitUntilListening());
    ASSERT_TRUE(server->WaitForRequest("/a.html"));
  }
  // Home and config both point at an empty temporary directory and no display is given, so there
  // is no Firefox profile to read and no window to look at. Processes come from Mine.
  DesktopWays Ways() {
    return DesktopWays({config.path(), config.path(), QString()}, nullptr, [this] { return chromium->Mine(); });
  }
  // The page once the browser reports its title (until then it names the
  // page by its address).
  Capture CaptureLoaded(DesktopWays& ways) {
    // Polls every 50 ms for up to 10 s and returns the last capture even on timeout, so the
    // assertions show what was seen.
    QDeadlineTimer t(10000);
    Capture c;
    do {
      c = ways.CapturePage(false);
      if (c.status == CaptureStatus::Found && !c.page.title.isEmpty() && !c.page.title.contains("127.0.0.1")) break;
      QThread::msleep(50);
    } while (!t.hasExpired());
    return c;
  }

  QTemporaryDir pages;
  QTemporaryDir config;
  std::unique_ptr<test::PageServer> server;
  std::unique_ptr<test::HeadlessChromium> chromium;
};

// The captured address is the served URL, and the title arrives with its entity and UTF-8 decoded.
// A sent address with & and %20 in its query reaches the server exactly as given.
TEST_F(LiveChromium, CapturesTheShownPageAndOpensAnother) {
  DesktopWays ways = Ways();
  const Capture c = CaptureLoaded(ways);
  ASSERT_EQ(c.status, CaptureStatus::Found);
  EXPECT_EQ(c.page.address, server->Url("/a.html"));
  EXPECT_EQ(c.page.title, QString::fromUtf8("Café & Crème"));

  EXPECT_TRUE(ways.Send(server->Url("/b?x=1&y=%20z")));
  EXPECT_TRUE(server->WaitForRequest("/b?x=1&y=%20z"));
}

// ============================================================ the order

TEST(WayOrder, ASilentOrDeadEndpointGivesUpWithinASecond) {
  // A port that takes the connection and never answers, and one nobody holds.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Binding to port 0 lets the kernel choose a free loopback port, read back with getsockname. The
  // socket listens, but nothing ever accepts or answers.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t len = sizeof a;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
  const int silentPort = ntohs(a.sin_port);

  // In both rounds the Chromium port file points at an endpoint that cannot answer, while a valid
  // Firefox store is present. The capture must give up on the endpoint and fall back to the store
  // within 1500 ms.
  for (bool dead : {true, false}) {
    FirefoxHome f;
    f.Make(::getpid(), MozLz4(LiteralBlock(kSession), quint32(kSession.size())));
    const QString config = f.home.filePath(".config");
    // A dead browser's file: the port was closed with it.
    int port = silentPort;
    if (dead) {
      // Binding a second socket and closing it at once leaves a port that nobody listens on.
      const int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in b{};
      b.sin_family = AF_INET;
      b.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(s, reinterpret_cast<sockaddr*>(&b), sizeof b);
      socklen_t l = sizeof b;
      ::getsockname(s, reinterpret_cast<sockaddr*>(&b), &l);
      port = ntohs(b.sin_port);
      ::close(s);
    }
    Write(config + "/chromium/DevToolsActivePort", QByteArray::number(port) + "\n/devtools/browser/x\n");
    DesktopWays ways({f.home.path(), config, QString()}, nullptr, [] { return std::vector<BrowserProcess>{}; });
    QElapsedTimer t;
    t.start();
    const Capture c = ways.CapturePage(false);
    EXPECT_LT(t.elapsed(), 1500) << "dead " << dead;
    ASSERT_EQ(c.status, CaptureStatus::Found);
    EXPECT_EQ(c.page.address, "http://w2t2e2/");
  }
  ::close(silent);
}

// ===================================================================== X11

class PrivateX : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts at 90 plus the pid modulo 400 and steps by 7 below 1000, skipping display numbers
    // whose socket or lock file exists; for pid 1234 it tries :124, :131 and so on. A display
    // counts as up once its socket appears while Xvfb runs. Otherwise that Xvfb is killed and the
    // next number is tried, and a failed start ends the search.
    for (int n = 90 + ::getpid() % 400; display.isEmpty() && n < 1000; n += 7) {
      if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)) || QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
        continue;
      xvfb.start("Xvfb", {QString(":%1").arg(n), "-nolisten", "tcp", "-screen", "0", "320x200x24"});
      if (!xvfb.waitForStarted(5000)) break;
      QDeadlineTimer t(10000);
      while (!t.hasExpired() && xvfb.state() == QProcess::Running) {
        if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n))) {
          display = QString(":%1").arg(n);
          break;
        }
        xvfb.waitForFinished(20);
      }
      if (display.isEmpty()) {
        xvfb.kill();
        xvfb.waitForFinished(2000);
      }
    }
    ASSERT_FALSE(display.isEmpty()) << "Xvfb did not start";
    connection = xcb_connect(display.toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(connection));
  }
  void TearDown() override {
    if (connection) xcb_disconnect(connection);
    xvfb.terminate();
    xvfb.waitForFinished(3000);
  }
  // The class bytes are instance and class, each followed by a NUL. The caption goes in WM_NAME as
  // a plain string or, with netName, in _NET_WM_NAME as UTF-8.
  void MapWindow(const QByteArray& wmClass, const QByteArray& name, bool netName) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t w = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        uint32_t(wmClass.size()), wmClass.constData());
    xcb_atom_t prop = XCB_ATOM_WM_NAME, type = XCB_ATOM_STRING;
    if (netName) {
      auto atom = [this](const char* n) {
        auto* r = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(n)), n), nullptr);
        const xcb_atom_t a = r->atom;
        free(r);
        return a;
      };
      prop = atom("_NET_WM_NAME");
      type = atom("UTF8_STRING");
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, prop, type, 8, uint32_t(name.size()), name.constData());
    xcb_map_window(connection, w);
    // xcb only queues requests; waiting for this reply makes the server handle the window's
    // creation and mapping before the test queries it.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));  // a round trip
  }

  QProcess xvfb;
  QString display;
  xcb_connection_t* connection = nullptr;
};

// With no windows there is no browser window. The terminal mapped after the Chromium window has a
// Chromium-like caption but not a browser's class, so the Chromium window stays topmost. The
// Firefox window mapped next becomes topmost, and its caption loses the em-dash suffix.
TEST_F(PrivateX, TheTopmostBrowserWindowGivesItsTitle) {
  EXPECT_FALSE(TopmostBrowserWindow(display));
  MapWindow(QByteArray("chromium\0chromium\0", 18), "Page [1] - Chromium", false);
  MapWindow(QByteArray("xterm\0XTerm\0", 12), "a shell - Chromium", false);
  auto top = TopmostBrowserWindow(display);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->family, Family::Chromium);
  EXPECT_EQ(TitleOfCaption(top->caption), "Page [1]");

  MapWindow(QByteArray("Navigator\0firefox\0", 18), "Caf\xc3\xa9 \xe2\x80\x94 Mozilla Firefox", true);
  top = TopmostBrowserWindow(display);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->family, Family::Firefox);
  EXPECT_EQ(TitleOfCaption(top->caption), QString::fromUtf8("Café"));

  // Only the title button takes a caption alone.
  DesktopWays ways({QDir::tempPath() + "/no-home", QDir::tempPath() + "/no-home", display}, nullptr,
                   [] { return std::vector<BrowserProcess>{}; });
  // A full capture needs an address and this home has no store, so it fails; the title-only
  // capture takes the caption alone.
  EXPECT_EQ(ways.CapturePage(false).status, CaptureStatus::NotFound);
  const Capture c = ways.CapturePage(true);
  EXPECT_EQ(c.status, CaptureStatus::Found);
  EXPECT_EQ(c.page.title, QString::fromUtf8("Café"));
  EXPECT_TRUE(c.page.address.isEmpty());
}

// The store's shown page is titled "Café & co". While the topmost Firefox window names another
// page, the store counts as older and the result is NotSaved. Once a window captioned with the
// store's title is on top, the store is taken.
TEST_F(PrivateX, AFirefoxStoreOlderThanItsWindowIsNotTaken) {
  FirefoxHome f;
  f.Make(::getpid(), MozLz4(LiteralBlock(kSession), quint32(kSession.size())));
  DesktopWays ways({f.home.path(), f.home.filePath(".config"), display}, nullptr,
                   [] { return std::vector<BrowserProcess>{}; });
  MapWindow(QByteArray("Navigator\0firefox\0", 18), "A newer page \xe2\x80\x94 Mozilla Firefox", true);
  EXPECT_EQ(ways.CapturePage(false).status, CaptureStatus::NotSaved);
  MapWindow(QByteArray("Navigator\0firefox\0", 18), "Caf\xc3\xa9 & co \xe2\x80\x94 Mozilla Firefox", true);
  EXPECT_EQ(ways.CapturePage(false).status, CaptureStatus::Found);
}

// Only a trailing separator and browser name are cut. An earlier " - " in the title stays, and a
// caption that is only a browser's name is kept whole.
TEST(WindowCaptions, LoseTheBrowsersSuffixOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"Page [1] - Chromium", "Page [1]"},
      {"News - Google Chrome", "News"},
      {"A - B \xe2\x80\x94 Mozilla Firefox", "A - B"},
      {"Plain - Mozilla Firefox", "Plain"},
      {"No suffix", "No suffix"},
      {"Chromium", "Chromium"},
  };
  for (const auto& [caption, title] : cases)
    EXPECT_EQ(TitleOfCaption(QString::fromUtf8(caption)), QString::fromUtf8(title)) << caption;
}

// ================================================================ sending

TEST(AddressSafety, OnlySchemesAndLocalPagesLeaveTheProgram) {
  // Addresses with a scheme pass, and file addresses pass only for .html or .htm pages, in any
  // case. Leading dashes, bare host names, empty text, a scheme starting with a digit and embedded
  // line breaks are refused.
  const std::pair<const char*, bool> cases[] = {
      {"http://example.org/", true},      {"news:comp.lang", true},         {"mailto:a@b.c", true},
      {"file:///tmp/a.html", true},       {"FILE:///tmp/A.HTM", true},      {"file:///tmp/a.desktop", false},
      {"file:///usr/bin/xterm", false},   {"-P x", false},                  {"--new-instance", false},
      {"www.example.org", false},         {"", false},                      {"1http://x", false},
      {"http://a/\nb", false},            {"C:\\x", true},
  };
  for (const auto& [address, ok] : cases) EXPECT_EQ(MayGoToBrowser(address), ok) << address;
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stand-in browser: a script that writes each argument it is started
    // with on a line of its own.
    program = dir.filePath("firefox");
    // "$0" is the script's own path, so the arguments land in firefox.args beside it.
    Write(program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);
    // The running instance names the script as its program.
    running.start("bash", {"-c", "exec -a \"$0\" bash -c 'sleep 60; :' sh --profile \"$1\"", program,
                           dir.filePath("profile")});
    ASSERT_TRUE(running.waitForStarted(5000));
    const pid_t pid = pid_t(running.processId());
    QDeadlineTimer t(5000);
    while (!t.hasExpired() && Mine(pid).empty()) QThread::msleep(20);
    ASSERT_EQ(Mine(pid).size(), 1u);
    // The opener records what it is given, so tests can tell whether the desktop's handler was
    // used instead of the browser program. Processes are limited to the sleeper.
    ways = std::make_unique<DesktopWays>(Desktop{dir.path(), dir.path(), QString()},
                                         [this](const QString& a) {
                                           opened << a;
                                           return true;
                                         },
                                         [pid] { return Mine(pid); });
  }
  void TearDown() override {
    running.kill();
    running.waitForFinished(3000);
  }
  // Filtering by pid keeps browsers the user has open out of the test.
  static std::vector<BrowserProcess> Mine(pid_t pid) {
    std::vector<BrowserProcess> out;
    for (const auto& p : RunningBrowsers())
      if (p.pid == pid) out.push_back(p);
    return out;
  }
  // Waits for the args file, then 50 ms more so the script has finished writing it.
  QStringList Arguments() {
    QDeadlineTimer t(5000);
    while (!t.hasExpired() && !QFile::exists(program + ".args")) QThread::msleep(20);
    QThread::msleep(50);
    QFile f(program + ".args");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir dir;
  QString program;
  QProcess running;
  QStringList opened;
  std::unique_ptr<DesktopWays> ways;
};

// The address contains spaces, & and ;, yet arrives as one argument, after the running instance's
// --profile value and --new-tab. The opener is not used.
TEST_F(StandIn, GetsTheAddressAsOneArgumentWithItsProfile) {
  const QString address = "http://127.0.0.1/a b?x=1&y=2; touch /tmp/owned";
  ASSERT_TRUE(ways->Send(address));
  EXPECT_EQ(Arguments(), (QStringList{"--profile", dir.filePath("profile"), "--new-tab", address}));
  EXPECT_TRUE(opened.isEmpty());
}

// An option-like address, a local .desktop file and a bare host are refused before anything
// starts; after 200 ms there is still no args file. With no browser running, the opener receives
// only the mailto address.
TEST_F(StandIn, OptionsAndLocalProgramsAreNeverHandedOn) {
  for (const char* address : {"-P x", "file:///tmp/a.desktop", "www.example.org"}) {
    EXPECT_FALSE(ways->Send(address)) << address;
  }
  QThread::msleep(200);
  EXPECT_FALSE(QFile::exists(program + ".args"));
  EXPECT_TRUE(opened.isEmpty());
  // Without a running browser the desktop's handler takes what is safe.
  DesktopWays none({dir.path(), dir.path(), QString()}, [this](const QString& a) {
    opened << a;
    return true;
  }, [] { return std::vector<BrowserProcess>{}; });
  for (const char* address : {"-P x", "file:///tmp/a.desktop", "www.example.org", "mailto:a@b.c"})
    none.Send(address);
  EXPECT_EQ(opened, QStringList{"mailto:a@b.c"});
}

}  // namespace
}  // namespace quillary::browser
