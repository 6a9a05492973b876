// The topmost browser window of the X display, by WM_CLASS in the stacking
// order, and the page title its caption carries.
#pragma once

#include <QString>
#include <optional>

#include "platform/browser/processes.h"

namespace quillary::browser {

struct BrowserWindow {
  Family family = Family::None;
  QString caption;
};

// The caption less the browser's own suffix (" - Chromium",
// " — Mozilla Firefox", ...).
QString TitleOfCaption(const QString& caption);
// Of the window classes the browsers set (either part of WM_CLASS).
Family FamilyOfWindowClass(const QString& instance, const QString& windowClass);

// Through a connection of its own to `display`; nothing without an X
// server or a browser window.
std::optional<BrowserWindow> TopmostBrowserWindow(const QString& display);

}  // namespace quillary::browser
