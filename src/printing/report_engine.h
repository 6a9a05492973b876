// The report engine: the page geometry, fonts, tab cells, word-wrapped memo
// text, pictures and lines a report layout draws with, in inches from the
// page's top-left corner, onto the page model; and the job loop that calls
// the layout back page by page until it is done or aborted.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "printing/page_file.h"
#include "printing/page_model.h"

namespace quillary::printing {

enum Box : uint8_t { kBoxLeft = 1, kBoxRight = 2, kBoxTop = 4, kBoxBottom = 8, kBoxAll = 15 };

struct TabCell {
  double start = 0;  // x of the cell's left edge
  double width = 0;
  Align align = Align::Left;
  double margin = 0;  // inner margin on both sides
  uint8_t boxes = 0;
  uint8_t shade = 0;
  double End() const { return start + width; }
  double InnerWidth() const { return width - 2 * margin; }
};

struct JobCallbacks {
  std::function<void()> beforeFirstPage;
  std::function<void(int page)> header;
  std::function<void(int page)> footer;
  // Draws the body of page `page`; true when another page follows.
  std::function<bool(int page)> printPage;
  std::function<void()> afterLastPage;
  // After each page, with the status text; the place to pump events.
  std::function<void(const QString& status)> pageDone;
};

class ReportEngine {
 public:
  ReportEngine(TextMeasurer& measurer, double pageWidth, double pageHeight);

  // ---- geometry
  double PageWidth() const { return width_; }
  double PageHeight() const { return height_; }
  void SetMargins(double left, double top, double right, double bottom);
  double LeftMargin() const { return left_; }
  double RightMargin() const { return right_; }
  double TopMargin() const { return top_; }
  double BottomMargin() const { return bottom_; }
  double BodyBottom() const { return height_ - bottom_; }
  double Y() const { return y_; }
  void SetY(double y) { y_ = y; }
  double LineHeight();
  // Whole lines that still fit above the bottom margin.
  int LinesLeft();
  void GoToFirstLine() { y_ = top_; x_ = left_; tab_ = -1; }

  // ---- fonts
  void SetFont(const QString& name, double size);
  void SetStyle(uint8_t style) { font_.style = style; }
  void SetBold(bool on) { Flag(1, on); }
  void SetItalic(bool on) { Flag(2, on); }
  void SetUnderline(bool on) { Flag(4, on); }
  void SetColor(uint32_t color) { font_.color = color; }
  const FontSpec& Font() const { return font_; }
  void SetFontSpec(const FontSpec& f) { font_ = f; }

  // ---- text
  double TextWidth(const QString& text);
  TextMeasurer& Measurer() { return measurer_; }
  // At the current position; each TAB moves to the next tab cell, where the
  // text takes the cell's alignment and is cut to its inner width. Text
  // outside a cell is clipped at the right margin.
  void Print(const QString& text);
  void PrintLn(const QString& text = {});
  void NewLine();
  void PrintCenter(const QString& text, double x);
  // In the line above the top margin (top) or below the bottom margin.
  void PrintHeaderText(const QString& text, Align align);
  void PrintFooterText(const QString& text, Align align);

  // ---- tabs
  void ClearTabs() { tabs_.clear(); tab_ = -1; }
  // start < 0: directly after the previous cell.
  void AddTab(double start, Align align, double width, double margin, uint8_t boxes, uint8_t shade = 0);
  void FirstTab() { tab_ = -1; }
  int TabCount() const { return int(tabs_.size()); }
  const TabCell& Tab(int n) const { return tabs_.at(size_t(n)); }
  // Moves to the next cell and prints `text` in it, with the cell's box
  // lines at `penWidth` points.
  void PrintTab(const QString& text, double penWidth = 0.5);
  // Moves to cell n without printing.
  void GoToTab(int n) { tab_ = n; x_ = tabs_.at(size_t(n)).start; }
  void SetTabBoxes(int n, uint8_t boxes) { tabs_.at(size_t(n)).boxes = boxes; }

  // ---- word-wrapped memo
  void LoadMemo(const QString& text);
  void SetMemoEdges(double left, double right) { memoLeft_ = left; memoRight_ = right; }
  qsizetype MemoPos() const { return memoPos_; }
  qsizetype MemoSize() const { return memo_.size(); }
  void SetMemoPos(qsizetype pos) { memoPos_ = std::clamp<qsizetype>(pos, 0, memo_.size()); }
  bool MemoDone() const { return memoPos_ >= memo_.size(); }
  // Prints at most `maxLines` lines (all with -1) from the read position,
  // each line ending the line; with `boxes` the cell's left and right lines
  // are drawn beside each line. Returns the lines printed.
  int PrintMemo(int maxLines, const TabCell* boxes = nullptr);

  // ---- pictures and lines
  void DrawImage(const RectIn& r, const QByteArray& picture, int pixelWidth, int pixelHeight);
  void DrawLine(double x1, double y1, double x2, double y2, double penWidth = 0.5);

  // ---- job
  void SetStatusFormat(const QString& format) { statusFormat_ = format; }
  void SetStatusLine(int n, const QString& text) { statusLines_[n & 1] = text; }
  QString StatusText() const;
  void Abort() { aborted_ = true; }
  bool Aborted() const { return aborted_; }
  int PageNumber() const { return pageNo_; }
  // Runs the job; pages go to `sink` as each is finished. False when the
  // job was aborted or a page could not be written.
  bool Run(const JobCallbacks& cb, PageSink& sink);
  bool WriteFailed() const { return writeFailed_; }
  Page& CurrentPage() { return page_; }

 private:
  void Flag(uint8_t bit, bool on) { font_.style = on ? (font_.style | bit) : (font_.style & ~bit); }
  void AddText(const QString& text, RectIn r, Align align);
  void CellBoxes(const TabCell& c, double top, double bottom, uint8_t boxes, double pen);
  // The end of the next memo line from `from`; breaks at the last space
  // that fits, else between characters.
  qsizetype MemoLineEnd(qsizetype from, qsizetype* next);

  TextMeasurer& measurer_;
  double width_, height_;
  double left_ = 1, top_ = 1, right_ = 1, bottom_ = 1;
  double x_ = 0, y_ = 0;
  FontSpec font_;
  std::vector<TabCell> tabs_;
  int tab_ = -1;
  QString memo_;
  qsizetype memoPos_ = 0;
  double memoLeft_ = 0, memoRight_ = 0;
  QString statusFormat_;
  QString statusLines_[2];
  bool aborted_ = false;
  bool writeFailed_ = false;
  int pageNo_ = 0;
  Page page_;
};

}  // namespace quillary::printing
