/*
 * Finds the topmost browser window on an X display through an xcb connection of its own. It takes
 * the window manager's _NET_CLIENT_LIST_STACKING from the root window. Without that list it takes
 * the root's children and keeps only the viewable ones. It walks the windows from the top down,
 * classifies each by WM_CLASS through FamilyOfWindowClass, and returns the first browser's family
 * with its caption from _NET_WM_NAME, else WM_NAME. TitleOfCaption then strips the browser's
 * suffix from such a caption. Every xcb reply is freed through Reply, and Connection disconnects
 * at scope end.
 */
#include "platform/browser/x11_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace quillary::browser {

namespace {

// xcb hands out its replies in malloc'd memory, so free releases them.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

struct Connection {
  xcb_connection_t* c;
  explicit Connection(const QByteArray& display) : c(xcb_connect(display.constData(), nullptr)) {}
  ~Connection() {
    if (c) xcb_disconnect(c);
  }
  // A failed xcb_connect is reported through the connection's error state, so a non-null pointer
  // alone is not enough.
  bool ok() const { return c && !xcb_connection_has_error(c); }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  Reply<xcb_intern_atom_reply_t> r(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr), &std::free);
  return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
  if (property == XCB_ATOM_NONE) return {};
  Reply<xcb_get_property_reply_t> r(
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr), &std::free);
  // A property the window does not have comes back with type NONE.
  if (!r || r->type == XCB_ATOM_NONE) return {};
  const int length = xcb_get_property_value_length(r.get());
  return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), length);
}

}  // namespace

QString TitleOfCaption(const QString& caption) {
  static const char* const kSuffixes[] = {
      " - Chromium",       " - Google Chrome", " - Brave",        " - Microsoft\u200b Edge", " - Microsoft Edge",
      " - Vivaldi",        " - Opera",         " — Mozilla Firefox", " - Mozilla Firefox",   " — Firefox",
      " - Firefox",        " — Firefox ESR",   " - Firefox ESR",  " — Mozilla Firefox ESR"};
  // The first suffix in table order that matches is cut, with both the em-dash and hyphen forms.
  // "News — Mozilla Firefox" gives "News", and an unknown caption is returned whole.
  for (const char* s : kSuffixes) {
    const QString suffix = QString::fromUtf8(s);
    if (caption.endsWith(suffix)) return caption.left(caption.size() - suffix.size());
  }
  return caption;
}

Family FamilyOfWindowClass(const QString& instance, const QString& windowClass) {
  // The instance part is checked before the class part. "Navigator" or any "firefox..." name means
  // Firefox, and program names go through FamilyOf.
  for (const QString& n : {instance, windowClass}) {
    const QString name = n.toLower();
    if (name == "navigator" || name.startsWith("firefox")) return Family::Firefox;
    if (FamilyOf(name) != Family::None) return FamilyOf(name);
    if (name == "chromium-browser" || name == "google-chrome" || name == "brave-browser" ||
        name == "vivaldi-stable" || name.startsWith("microsoft-edge"))
      return Family::Chromium;
  }
  return Family::None;
}

std::optional<BrowserWindow> TopmostBrowserWindow(const QString& display) {
  if (display.isEmpty()) return std::nullopt;
  Connection conn(display.toLocal8Bit());
  if (!conn.ok()) return std::nullopt;
  xcb_connection_t* c = conn.c;
  const xcb_setup_t* setup = xcb_get_setup(c);
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
  // Only the first screen's root window is searched.
  if (!it.rem) return std::nullopt;
  const xcb_window_t root = it.data->root;
  const xcb_atom_t stacking = Atom(c, "_NET_CLIENT_LIST_STACKING");
  const xcb_atom_t netName = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");

  // Bottom to top.
  std::vector<xcb_window_t> windows;
  bool managed = false;
  const QByteArray list = Property(c, root, stacking, XCB_ATOM_WINDOW);
  // Each window id takes 4 bytes, so a list of at least 4 bytes holds at least one window. The
  // window manager lists only its managed clients, so the viewability check below is skipped for
  // them.
  if (list.size() >= 4) {
    managed = true;
    windows.resize(size_t(list.size()) / 4);
    memcpy(windows.data(), list.constData(), windows.size() * 4);
  } else {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
  }
  // Reverse order walks from the top of the stack down.
  for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
    if (!managed) {
      Reply<xcb_get_window_attributes_reply_t> a(
          xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, *w), nullptr), &std::free);
      if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    }
    // WM_CLASS holds two NUL-separated strings, instance then class. A missing part becomes empty.
    const QList<QByteArray> cls = Property(c, *w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
    const Family family = FamilyOfWindowClass(QString::fromLatin1(cls.value(0)), QString::fromLatin1(cls.value(1)));
    if (family == Family::None) continue;
    QByteArray name = Property(c, *w, netName, utf8);
    QString caption = QString::fromUtf8(name);
    // An empty _NET_WM_NAME falls back to the Latin-1 WM_NAME.
    if (name.isEmpty()) caption = QString::fromLatin1(Property(c, *w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
    return BrowserWindow{family, caption};
  }
  return std::nullopt;
}

}  // namespace quillary::browser
