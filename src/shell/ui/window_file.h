// Applies and stores the main window's geometry (wnd.dat).
#pragma once

#include <QList>
#include <QRect>

class QWidget;

namespace quillary {

// A stored geometry not wholly on one screen: moved, and shrunk where it
// must be, onto the screen it overlaps most (the primary one, `primary`,
// when it overlaps none). Screens are their available areas.
QRect FitOnScreens(const QRect& r, const QList<QRect>& screens, int primary);

// Applies the stored geometry and returns the stored right-pane width (0
// when none).
int ReadWindowFile(QWidget* window);
// Stores the window's geometry and the given right-pane width.
void WriteWindowFile(QWidget* window, int paneWidth);

}  // namespace quillary
