/*
 * Restores the main window to its stored size and place, keeping it within the screens attached
 * now, and stores that geometry again together with the right-pane width.
 */
#include "shell/ui/window_file.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "shell/options.h"

namespace quillary {

QRect FitOnScreens(const QRect& r, const QList<QRect>& screens, int primary) {
  if (screens.isEmpty()) return r;
  // The rectangle comes back unchanged when it lies wholly inside one screen's available area.
  for (const QRect& s : screens)
    if (s.contains(r)) return r;
  // Clamped so that a bad primary index still names a screen. It wins only when no screen overlaps
  // r, because only a larger positive area replaces it; a tie keeps the earlier screen.
  int best = std::clamp(primary, 0, int(screens.size()) - 1);
  qint64 bestArea = 0;
  for (int i = 0; i < screens.size(); ++i) {
    const QRect common = screens[i] & r;
    const qint64 area = qint64(common.width()) * common.height();
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  const QRect& s = screens[best];
  const int w = std::min(r.width(), s.width()), h = std::min(r.height(), s.height());
  // Example: with a screen at 0,0 sized 1920x1080 and r at 1800,100 sized 400x300, left =
  // clamp(1800, 0, 1520) = 1520 and top stays 100.
  const int left = std::clamp(r.left(), s.left(), s.left() + s.width() - w);
  const int top = std::clamp(r.top(), s.top(), s.top() + s.height() - h);
  return QRect(left, top, w, h);
}

int ReadWindowFile(QWidget* window) {
  const WindowGeometry g = Opt().LoadWindowGeometry();
  if (!g.present) return 0;
  // All three values positive marks a normal stored window.
  if (g.width > 0 && g.height > 0 && g.paneWidth > 0) {
    QList<QRect> screens;
    int primary = 0;
    for (QScreen* sc : QGuiApplication::screens()) {
      if (sc == QGuiApplication::primaryScreen()) primary = int(screens.size());
      screens << sc->availableGeometry();
    }
    window->setGeometry(FitOnScreens(QRect(g.left, g.top, g.width, g.height), screens, primary));
    return g.paneWidth;
  }
  // All three zero marks a maximized window; any other mix is ignored and the window is left as it
  // is.
  if (g.width == 0 && g.height == 0 && g.paneWidth == 0)
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
  return 0;
}

void WriteWindowFile(QWidget* window, int paneWidth) {
  WindowGeometry g;
  g.maximized = window->isMaximized();
  const QRect r = window->geometry();
  g.top = r.top();
  g.left = r.left();
  g.width = r.width();
  g.height = r.height();
  g.paneWidth = paneWidth;
  Opt().SaveWindowGeometry(g);
}

}  // namespace quillary
