/*
 * Lays out one report page at a time into a Page model. For each page, Run resets the page, the
 * position and the current cell, then calls the header, body and footer callbacks. These draw
 * through Print, PrintTab, PrintMemo and the drawing methods, each of which adds items at the
 * current x and y in inches and advances them. Every width comes from the one TextMeasurer, and
 * each finished page goes to the sink before the next one starts.
 */
#include "printing/report_engine.h"

#include <algorithm>
#include <cmath>

namespace quillary::printing {

namespace {
constexpr double kEps = 1e-9;
// The epsilon lets a width that equals the limit up to rounding still count as fitting.
bool AtMost(double w, double limit) { return w <= limit + kEps; }
}  // namespace

ReportEngine::ReportEngine(TextMeasurer& measurer, double pageWidth, double pageHeight)
    : measurer_(measurer), width_(pageWidth), height_(pageHeight) {
  page_.width = width_;
  page_.height = height_;
}

void ReportEngine::SetMargins(double left, double top, double right, double bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

double ReportEngine::LineHeight() { return measurer_.LineHeight(font_); }

int ReportEngine::LinesLeft() {
  const double room = BodyBottom() - y_;
  if (room < -kEps) return 0;
  // Example: a body bottom of 10, y at 9.5 and a line height of 0.2 leave room 0.5, so 2 lines.
  return std::max(0, int(std::floor(room / LineHeight() + kEps)));
}

void ReportEngine::SetFont(const QString& name, double size) {
  font_.name = name;
  font_.size = size;
}

double ReportEngine::TextWidth(const QString& text) { return measurer_.Width(text, font_); }

void ReportEngine::AddText(const QString& text, RectIn r, Align align) {
  if (text.isEmpty()) return;
  PageItem it;
  it.kind = ItemKind::Text;
  it.text = text;
  it.font = font_;
  it.rect = r;
  it.align = align;
  page_.items.push_back(std::move(it));
}

void ReportEngine::Print(const QString& text) {
  const QStringList parts = text.split('\t');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      // Every part after a TAB goes to the next cell; only the first part prints at the current
      // position.
      PrintTab(parts[i]);
      continue;
    }
    const QString& part = parts[0];
    if (part.isEmpty()) continue;
    // Past the right margin nothing of the body is drawn.
    const double room = width_ - right_ - x_;
    const QString shown = room > 0 ? CutToWidth(measurer_, part, font_, AtMost, room) : QString();
    const double w = TextWidth(shown);
    AddText(shown, {x_, y_, x_ + w, y_ + LineHeight()}, Align::Left);
    // x advances by the full width even when the shown text was cut, so a later part is placed
    // where the whole text would end.
    x_ += TextWidth(part);
  }
}

void ReportEngine::NewLine() {
  y_ += LineHeight();
  x_ = left_;
  tab_ = -1;
}

void ReportEngine::PrintLn(const QString& text) {
  Print(text);
  NewLine();
}

void ReportEngine::PrintCenter(const QString& text, double x) {
  const double w = TextWidth(text);
  AddText(text, {x - w / 2, y_, x + w / 2, y_ + LineHeight()}, Align::Center);
}

void ReportEngine::PrintHeaderText(const QString& text, Align align) {
  const double lh = LineHeight();
  const double w = TextWidth(text);
  const double x = align == Align::Right ? width_ - right_ - w : left_;
  AddText(text, {x, top_ - lh, x + w, top_}, align);
}

void ReportEngine::PrintFooterText(const QString& text, Align align) {
  const double lh = LineHeight();
  const double w = TextWidth(text);
  const double x = align == Align::Right ? width_ - right_ - w : left_;
  AddText(text, {x, BodyBottom(), x + w, BodyBottom() + lh}, align);
}

void ReportEngine::AddTab(double start, Align align, double width, double margin, uint8_t boxes, uint8_t shade) {
  TabCell c;
  // A negative start places the cell after the last cell's end, or at the left margin when there
  // is none; a negative width becomes 0.
  c.start = start >= 0 ? start : (tabs_.empty() ? left_ : tabs_.back().End());
  c.width = std::max(0.0, width);
  c.align = align;
  c.margin = margin;
  c.boxes = boxes;
  c.shade = shade;
  tabs_.push_back(c);
}

void ReportEngine::CellBoxes(const TabCell& c, double top, double bottom, uint8_t boxes, double pen) {
  // The shade is a filled box with no pen under the cell; its outline comes only from the lines
  // chosen by `boxes`.
  if (c.shade) {
    PageItem b;
    b.kind = ItemKind::Box;
    b.rect = {c.start, top, c.End(), bottom};
    b.shade = c.shade;
    b.penWidth = 0;
    page_.items.push_back(b);
  }
  if (boxes & kBoxLeft) DrawLine(c.start, top, c.start, bottom, pen);
  if (boxes & kBoxRight) DrawLine(c.End(), top, c.End(), bottom, pen);
  if (boxes & kBoxTop) DrawLine(c.start, top, c.End(), top, pen);
  if (boxes & kBoxBottom) DrawLine(c.start, bottom, c.End(), bottom, pen);
}

void ReportEngine::PrintTab(const QString& text, double penWidth) {
  if (tab_ + 1 >= int(tabs_.size())) {
    // No cell left: the text follows what was printed.
    Print(QString(text).remove('\t'));
    return;
  }
  ++tab_;
  const TabCell& c = tabs_[size_t(tab_)];
  const double lh = LineHeight();
  CellBoxes(c, y_, y_ + lh, c.boxes, penWidth);
  const double inner = c.InnerWidth();
  const QString shown = inner > 0 ? CutToWidth(measurer_, text, font_, AtMost, inner) : QString();
  const double w = TextWidth(shown);
  const double innerStart = c.start + c.margin;
  double x = innerStart;
  // Example: a cell at 1 inch, 2 inches wide with margin 0.1 has inner width 1.8 starting at 1.1,
  // so right-aligned text 0.5 wide starts at 1.1 + 1.8 - 0.5 = 2.4.
  if (c.align == Align::Right) x = innerStart + inner - w;
  if (c.align == Align::Center) x = innerStart + (inner - w) / 2;
  AddText(shown, {x, y_, x + w, y_ + lh}, c.align);
  // The next Print or PrintTab starts at the cell's right edge.
  x_ = c.End();
}

void ReportEngine::LoadMemo(const QString& text) {
  memo_ = text;
  // Only LF remains, so MemoLineEnd looks for a single break character.
  memo_.replace("\r\n", "\n").replace('\r', '\n');
  memoPos_ = 0;
}

qsizetype ReportEngine::MemoLineEnd(qsizetype from, qsizetype* next) {
  qsizetype nl = memo_.indexOf('\n', from);
  if (nl < 0) nl = memo_.size();
  const double room = memoRight_ - memoLeft_;
  // A line never holds more characters than this slice, so a long paragraph
  // is not measured whole for every line.
  const qsizetype slice = std::min<qsizetype>(nl - from, 4096);
  const QString seg = memo_.mid(from, slice);
  const std::vector<double> adv = measurer_.Advances(seg, font_);
  qsizetype fit = 0;
  while (fit < slice && AtMost(adv[size_t(fit)], room)) ++fit;
  // The rest of the paragraph fits, so the line ends at the newline and the next line starts after
  // it.
  if (fit == nl - from) {
    *next = nl < memo_.size() ? nl + 1 : nl;
    return nl;
  }
  // Break after the last space that fits; a word wider than the line breaks
  // between characters, and every line takes at least one character.
  qsizetype space = -1;
  // The search starts at fit, so a space that is the first character not fitting still serves as a
  // break; index 0 is skipped, so a line never comes out empty.
  for (qsizetype i = std::min(fit, slice - 1); i > 0; --i)
    if (seg[i] == ' ') {
      space = i;
      break;
    }
  // Example with room 0.5 and characters 0.1 wide: "ab cdefg" fits 5 characters and its last space
  // is at 2, so the line is "ab" and the next line starts at "cdefg".
  qsizetype end = space > 0 ? from + space : from + std::max<qsizetype>(fit, 1);
  qsizetype n = end;
  while (n < nl && memo_[n] == ' ') ++n;
  // Spaces after the break are skipped, and if they run up to the newline it is skipped too, so no
  // blank line follows.
  if (n == nl && nl < memo_.size()) ++n;
  *next = n;
  return end;
}

int ReportEngine::PrintMemo(int maxLines, const TabCell* boxes) {
  int printed = 0;
  const double lh = LineHeight();
  while (!MemoDone() && (maxLines < 0 || printed < maxLines)) {
    qsizetype next = 0;
    const qsizetype end = MemoLineEnd(memoPos_, &next);
    QString line = memo_.mid(memoPos_, end - memoPos_);
    while (line.endsWith(' ')) line.chop(1);
    // Only the cell's side lines are drawn for each memo line, so stacked lines form one
    // continuous cell.
    if (boxes) CellBoxes(*boxes, y_, y_ + lh, boxes->boxes & (kBoxLeft | kBoxRight), 0.5);
    const double w = TextWidth(line);
    AddText(line, {memoLeft_, y_, memoLeft_ + w, y_ + lh}, Align::Left);
    y_ += lh;
    memoPos_ = next;
    ++printed;
  }
  // After a memo, the next print starts at the left margin with no current cell.
  x_ = left_;
  tab_ = -1;
  return printed;
}

void ReportEngine::DrawImage(const RectIn& r, const QByteArray& picture, int pixelWidth, int pixelHeight) {
  PageItem it;
  it.kind = ItemKind::Image;
  it.rect = r;
  it.picture = picture;
  it.pixelWidth = pixelWidth;
  it.pixelHeight = pixelHeight;
  page_.items.push_back(std::move(it));
}

void ReportEngine::DrawLine(double x1, double y1, double x2, double y2, double penWidth) {
  PageItem it;
  it.kind = ItemKind::Line;
  it.rect = {x1, y1, x2, y2};
  it.penWidth = penWidth;
  page_.items.push_back(std::move(it));
}

QString ReportEngine::StatusText() const {
  QString s = statusFormat_;
  s.replace("%p", QString::number(pageNo_));
  s.replace("%0", statusLines_[0]);
  s.replace("%1", statusLines_[1]);
  return s;
}

bool ReportEngine::Run(const JobCallbacks& cb, PageSink& sink) {
  aborted_ = false;
  writeFailed_ = false;
  if (cb.beforeFirstPage) cb.beforeFirstPage();
  for (int page = 1;; ++page) {
    pageNo_ = page;
    page_ = Page{width_, height_, {}};
    x_ = left_;
    y_ = top_;
    tab_ = -1;
    if (cb.header) cb.header(page);
    // Without a printPage callback the job is a single page.
    const bool more = cb.printPage && cb.printPage(page);
    if (cb.footer) cb.footer(page);
    // The page is emitted even when the layout aborted during it; a failed write also aborts the
    // job.
    if (!sink.Emit(page_)) {
      writeFailed_ = true;
      aborted_ = true;
    }
    if (cb.pageDone) cb.pageDone(StatusText());
    // pageDone runs before this check, so an abort set there stops the job after the current page.
    if (aborted_ || !more) break;
  }
  // afterLastPage runs whether the job finished or was aborted.
  if (cb.afterLastPage) cb.afterLastPage();
  return !aborted_;
}

}  // namespace quillary::printing
