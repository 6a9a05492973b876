/*
 * Lays out a report job page by page through the report engine, in one of two layouts. The rows
 * layout stacks labelled fields per record, and the columns layout sets fields side by side under
 * a heading row. Run wires the engine's page callbacks to this class. BeforeFirstPage resets the
 * record cursor and per-entry state, Header and Footer place the title and page-number lines, and
 * RowsPage or ColumnsPage print until the page is full. The page methods return true while more
 * pages are needed and keep their place in resume_, memo positions, memoPending_ and exhausted_.
 * Running totals of numeric fields follow the last record.
 */
#include "printing/report_layout.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>

#include "printing/report_units.h"
#include "shell/date_formats.h"
#include "shell/options.h"

namespace quillary::printing {

namespace {

constexpr double kEps = 1e-9;
// True only when w is below the limit by more than kEps. CutToWidth uses it as its width test, so
// a text that fits within rounding is not cut.
bool Below(double w, double limit) { return w < limit - kEps; }

// The process-wide short date pattern (letters d, m, y) applied to a date.
QString DateByPattern(const QDate& d, const QString& pattern) {
  QString out;
  // Walks the pattern in runs of one repeated letter, ignoring case. For day 5, 'd' gives '5' and
  // 'dd' gives '05'. Runs of 'y' up to two long keep the last two year digits, and longer runs
  // print four. Runs of any other character are copied as they are.
  for (qsizetype i = 0; i < pattern.size();) {
    const QChar c = pattern[i].toLower();
    qsizetype run = 1;
    while (i + run < pattern.size() && pattern[i + run].toLower() == c) ++run;
    auto two = [](int v) { return QString("%1").arg(v, 2, 10, QChar('0')); };
    if (c == 'd') out += run == 1 ? QString::number(d.day()) : two(d.day());
    else if (c == 'm') out += run == 1 ? QString::number(d.month()) : two(d.month());
    else if (c == 'y') out += run <= 2 ? two(d.year() % 100) : QString("%1").arg(d.year(), 4, 10, QChar('0'));
    else out += pattern.mid(i, run);
    i += run;
  }
  return out;
}

QString TrimEnd(QString t) {
  while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
  return t;
}

}  // namespace

ReportLayout::ReportLayout(const ReportJobSettings& settings, ReportSource& source, const QStringList& labels,
                           TextMeasurer& measurer, QDate today)
    : s_(settings), source_(source), labels_(labels), today_(today),
      engine_(measurer, settings.pageWidth, settings.pageHeight) {
  engine_.SetMargins(s_.leftMargin, s_.topMargin, s_.rightMargin, s_.bottomMargin);
  body_.name = s_.fontName;
  body_.size = s_.fontSize;
  body_.style = s_.fontStyle;
  body_.color = s_.fontColor;
  const TReportRec& rec = s_.report;
  for (int i = 0; i < rec.EntryCount(); ++i) {
    Entry e;
    // Clamped into the user fields, so later label and source lookups stay in range.
    e.field = std::clamp(rec.EntryField(i), 0, kUserFields - 1);
    e.inLine = rec.EntryInLine(i);
    // An in-line entry at the very start has no head: it heads its line.
    if (i == 0) e.inLine = false;
    // Stored widths are hundredths of the record's units: 254 in centimetre units is 2.54 cm, or 1
    // inch. In-line entries take no width of their own.
    e.width = e.inLine ? 0 : rec.EntryWidth(i) / 100.0 / (s_.units == 1 ? kCmPerInch : 1.0);
    e.kind = source_.Kind(e.field);
    entries_.push_back(e);
  }
}

QString ReportLayout::FormatNumber(double value, bool decimals) {
  QLocale loc;
  // Clearing OmitGroupSeparator makes the locale group thousands. In an English locale, 1234.56
  // prints as '1,234.56', or as '1,235' without decimals.
  loc.setNumberOptions(loc.numberOptions() & ~QLocale::OmitGroupSeparator);
  if (!decimals) value = std::nearbyint(value);
  return loc.toString(value, 'f', decimals ? 2 : 0);
}

double ReportLayout::NumberOf(const Entry& e) {
  try {
    const double v = source_.Number(e.field);
    // Non-finite values and read failures both count as 0, so one bad record cannot spoil a
    // running total.
    return std::isfinite(v) ? v : 0;
  } catch (...) {
    return 0;
  }
}

QString ReportLayout::ValueText(const Entry& e) {
  try {
    switch (e.kind) {
      case ValueKind::Date: {
        const QDate d = source_.Date(e.field);
        // date.dat holds record-form field numbers: the user field + 1.
        const auto& formats = Opt().DateFormats;
        QString code;
        for (const DateFormatEntry& f : formats)
          if (f.field == e.field + 1) code = f.code;
        if (code.isEmpty() && !formats.empty()) code = formats.front().code;
        // Selects the short date format by its index before ShortDateFormat is read below.
        if (!code.isEmpty()) SetDateFormatByIndex(code.toInt());
        return d.isValid() ? DateByPattern(d, ShortDateFormat()) : QString();
      }
      case ValueKind::Numeric: return FormatNumber(source_.Number(e.field), source_.HasDecimals(e.field));
      // A picture has no text; RowEntry and ColumnsPage draw it separately.
      case ValueKind::Picture: return {};
      default: return source_.Text(e.field);
    }
  } catch (...) {
    // A throwing read gives an empty text, as the source interface allows.
    return {};
  }
}

QString ReportLayout::LineText(int head) {
  QString t = TrimEnd(ValueText(entries_[size_t(head)]));
  // Joins the head's value with every following in-line entry, two spaces apart, after trimming
  // trailing blanks from each. 'Smith  ' and 'John' give 'Smith  John'.
  for (size_t j = size_t(head) + 1; j < entries_.size() && entries_[j].inLine; ++j)
    t += "  " + TrimEnd(ValueText(entries_[j]));
  return t;
}

// Called after each header, label, heading or totals font change, so body text always returns to
// the settings' font.
void ReportLayout::RestoreBodyFont() { engine_.SetFontSpec(body_); }

void ReportLayout::BeforeFirstPage() {
  engine_.SetStatusFormat(ReportText::kStatusFormat);
  engine_.SetStatusLine(0, {});
  engine_.SetStatusLine(1, {});
  if (s_.oneRecord) {
    exhausted_ = !source_.First();
  } else {
    // Lifts the letter range so the whole selection prints. One-record mode leaves the range
    // alone.
    source_.LiftLetterRange();
    exhausted_ = !source_.First();
  }
  // Each head opens the next cell, and an in-line entry shares the cell of the head before it.
  int cell = -1;
  int numeric = 0;
  for (Entry& e : entries_) {
    e.memoPos = 0;
    e.total = 0;
    if (!e.inLine) ++cell;
    e.cell = std::max(cell, 0);
    if (e.kind == ValueKind::Numeric) ++numeric;
  }
  // Totals are kept only when asked for and at least one numeric entry exists to sum.
  totals_ = s_.totals && numeric > 0;
  totalsPhase_ = false;
  nextTotal_ = 0;
  resume_ = 0;
}

void ReportLayout::Header(int page) {
  const QString date = "Date " + DateByPattern(today_, ShortDateFormat());
  // pageNumbers 1 puts the date and page number at the top, 2 puts them in the footer, and 0
  // prints neither.
  if (s_.pageNumbers == 1) {
    engine_.SetFontSpec(FontSpec{"Arial", 8, 0, 0});
    engine_.PrintHeaderText(date, Align::Left);
    engine_.PrintHeaderText("Page " + QString::number(page), Align::Right);
  }
  engine_.GoToFirstLine();
  // titleOption 1 repeats the title on every page; otherwise it appears on page 1 only.
  if (!s_.title.isEmpty() && (page == 1 || s_.titleOption == 1)) {
    engine_.SetFontSpec(FontSpec{"Arial", 24, 4, 0});
    engine_.PrintCenter(s_.title.left(31), engine_.PageWidth() / 2);
    // The line height is taken in the 24-point title font before the body font returns, so the gap
    // below fits the title.
    const double titleLine = engine_.LineHeight();
    RestoreBodyFont();
    engine_.SetY(engine_.Y() + titleLine);
    engine_.NewLine();
  } else {
    RestoreBodyFont();
  }
}

void ReportLayout::Footer(int page) {
  if (s_.pageNumbers != 2) return;
  engine_.SetFontSpec(FontSpec{"Arial", 8, 0, 0});
  engine_.PrintFooterText("Date " + DateByPattern(today_, ShortDateFormat()), Align::Left);
  engine_.PrintFooterText("Page " + QString::number(page), Align::Right);
  RestoreBodyFont();
}

bool ReportLayout::Run(PageSink& sink, std::function<void(const QString&)> pageDone) {
  JobCallbacks cb;
  cb.beforeFirstPage = [this] {
    BeforeFirstPage();
    // The columns are fitted once per job, after BeforeFirstPage has reset the entries.
    if (s_.layout == 0) PrepareColumns();
  };
  cb.header = [this](int page) { Header(page); };
  cb.footer = [this](int page) { Footer(page); };
  // Layout 1 prints fields in rows; every other value prints columns.
  cb.printPage = [this](int page) { return s_.layout == 1 ? RowsPage(page) : ColumnsPage(page); };
  cb.afterLastPage = [this] {
    // Puts back the letter range only where BeforeFirstPage lifted it.
    if (!s_.oneRecord) source_.RestoreLetterRange();
  };
  cb.pageDone = std::move(pageDone);
  return engine_.Run(cb, sink);
}

// ---------------------------------------------------------------- rows

void ReportLayout::RowLabel(const QString& name) {
  // Without labels there is no tab, and the value starts at the left margin.
  if (!s_.printFieldNames) return;
  engine_.SetStyle(2 | 4);
  engine_.SetColor(0);
  engine_.Print(name);
  RestoreBodyFont();
  engine_.ClearTabs();
  // Sets a single tab from just past the widest label to the right margin. Values printed with a
  // leading tab land there.
  const double start = engine_.LeftMargin() + labelWidth_;
  engine_.AddTab(start, Align::Left, engine_.PageWidth() - engine_.RightMargin() - start, 0, 0);
}

bool ReportLayout::RowEntry(int i, bool pageEmpty) {
  Entry& e = entries_[size_t(i)];
  const QString name = labels_.value(e.field);
  const double valueLeft = engine_.LeftMargin() + (s_.printFieldNames ? labelWidth_ : 0);
  // Only numeric entries add to their totals.
  if (e.kind == ValueKind::Numeric && totals_) e.total += NumberOf(e);
  if (e.kind == ValueKind::Memo) {
    // A nonzero memoPos marks a memo that was split at a page end; it continues here without its
    // label.
    const bool continued = e.memoPos != 0;
    QString memo;
    try {
      memo = source_.Text(e.field);
    } catch (...) {
    }
    engine_.LoadMemo(memo);
    engine_.SetMemoPos(e.memoPos);
    RowLabel(continued ? QString() : name);
    engine_.SetMemoEdges(valueLeft, engine_.PageWidth() - engine_.RightMargin());
    // An empty memo, or one already printed through, takes only a line feed.
    if (engine_.MemoDone()) {
      engine_.NewLine();
      e.memoPos = 0;
      return true;
    }
    // Prints as many lines as the page has left, and at least one on an empty page, so a memo
    // taller than a page still advances.
    engine_.PrintMemo(std::max(engine_.LinesLeft(), pageEmpty ? 1 : 0));
    e.memoPos = engine_.MemoDone() ? 0 : engine_.MemoPos();
    // False keeps resume_ on this entry, so the next page continues the memo.
    return e.memoPos == 0;
  }
  if (e.kind == ValueKind::Picture) {
    PictureValue p;
    try {
      p = source_.Picture(e.field);
    } catch (...) {
    }
    // Pictures are 2.2 inches wide, with height from the pixel aspect ratio: 400x300 pixels gives
    // 1.65 inches.
    double w = 2.2;
    double h = PictureHeight(p, w);
    const double room = engine_.LineHeight() * engine_.LinesLeft();
    if (h > room + kEps) {
      if (!pageEmpty) {
        // Moving the cursor past the body ends the page, so the picture starts the next one.
        engine_.SetY(engine_.BodyBottom() + engine_.LineHeight());
        return false;
      }
      // Taller than all the page has: scaled down so the job moves on.
      const double fit = std::max(room, 0.0);
      // Scaled in proportion: a picture 4 inches tall with 3 inches of room becomes 3 inches tall
      // and 1.65 inches wide.
      w = h > 0 ? w * fit / h : 0;
      h = fit;
    }
    RowLabel(name);
    const double y = engine_.Y();
    if (h > 0 && w > 0) engine_.DrawImage({valueLeft, y, valueLeft + w, y + h}, p.bytes, p.width, p.height);
    engine_.SetY(y + h);
    engine_.NewLine();
    return true;
  }
  RowLabel(name);
  const QString text = LineText(i);
  if (s_.printFieldNames) engine_.Print("\t" + text);
  else engine_.Print(text);
  engine_.NewLine();
  return true;
}

bool ReportLayout::RowsPage(int page) {
  engine_.SetStatusLine(0, ReportText::kPrintingPage);
  if (page == 1) {
    // Measured once, on page 1, from the widest head label plus 0.1 inch.
    labelWidth_ = 0;
    for (const Entry& e : entries_)
      if (!e.inLine) labelWidth_ = std::max(labelWidth_, engine_.TextWidth(labels_.value(e.field)));
    labelWidth_ += 0.1;
  }
  bool pageEmpty = true;
  const int n = int(entries_.size());
  if (!totalsPhase_) {
    // With no entries there is nothing per record, so the job goes straight to totals.
    if (n == 0) exhausted_ = true;
    while (!exhausted_ && (engine_.LinesLeft() > 0 || pageEmpty)) {
      int lastHead = n - 1;
      while (lastHead > 0 && entries_[size_t(lastHead)].inLine) --lastHead;
      // resume_ restarts a record mid-way on the page after a break.
      for (int i = resume_; i < n; ++i) {
        if (!IsHead(i)) continue;
        const int left = engine_.LinesLeft();
        if (!pageEmpty && (left < 1 || (left == 1 && i != lastHead))) {
          resume_ = i;
          return true;
        }
        const bool done = RowEntry(i, pageEmpty);
        pageEmpty = false;
        if (!done) {
          resume_ = i;
          return true;
        }
      }
      // The record is done, so the next one starts at its first entry.
      resume_ = 0;
      if (s_.oneRecord) {
        exhausted_ = true;
        break;
      }
      exhausted_ = !source_.Next();
      // Adds a blank line between records while room remains.
      if (!exhausted_ && engine_.LinesLeft() > 0) engine_.NewLine();
    }
    if (!exhausted_) return true;
    if (!totals_) return false;
    totalsPhase_ = true;
    // The 'Totals:' heading is printed only with more than four lines left; otherwise the totals
    // follow without it.
    if (engine_.LinesLeft() > 4) {
      engine_.NewLine();
      engine_.SetStyle(1 | 4);
      engine_.SetColor(0);
      engine_.PrintLn(ReportText::kTotals);
      RestoreBodyFont();
      engine_.NewLine();
    }
  }
  std::vector<int> numericHeads;
  for (int i = 0; i < n; ++i)
    if (IsHead(i) && entries_[size_t(i)].kind == ValueKind::Numeric) numericHeads.push_back(i);
  // nextTotal_ keeps its place when the totals run over onto another page.
  for (; nextTotal_ < numericHeads.size(); ++nextTotal_) {
    if (engine_.LinesLeft() < 1 && !pageEmpty) return true;
    const Entry& e = entries_[size_t(numericHeads[nextTotal_])];
    RowLabel(labels_.value(e.field));
    const QString total = FormatNumber(double(e.total), source_.HasDecimals(e.field));
    engine_.Print(s_.printFieldNames ? "\t" + total : total);
    engine_.NewLine();
    pageEmpty = false;
  }
  return false;
}

// ------------------------------------------------------------- columns

double ReportLayout::PictureHeight(const PictureValue& p, double width) const {
  // Empty pictures take no height. Otherwise the height keeps the pixel aspect ratio.
  if (p.width <= 0 || p.height <= 0) return 0;
  return width * p.height / p.width;
}

void ReportLayout::PrepareColumns() {
  // The job's own copy of the field list is cut; the definition stays whole.
  const double usable = s_.pageWidth - s_.leftMargin - s_.rightMargin;
  double sum = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    sum += entries_[i].width;
    if (sum > usable + kEps) {
      entries_[i].width = std::max(0.0, entries_[i].width - (sum - usable));
      entries_.resize(i + 1);
      break;
    }
  }
  heads_.clear();
  hasPicture_ = hasMemo_ = false;
  // Each head takes the next cell index, and heads_ maps that cell back to its entry.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].inLine) continue;
    entries_[i].cell = int(heads_.size());
    heads_.push_back(int(i));
    if (entries_[i].kind == ValueKind::Picture) hasPicture_ = true;
    if (entries_[i].kind == ValueKind::Memo) hasMemo_ = true;
  }
  // Each in-line entry takes the cell of the entry before it, which in a chain is the head's cell.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].inLine && i > 0) entries_[i].cell = entries_[i - 1].cell;
}

double ReportLayout::CellsEnd() const {
  // Returns the right edge of the last tab, or the left margin when no tabs are set; grid rules
  // end there.
  return engine_.TabCount() ? engine_.Tab(engine_.TabCount() - 1).End() : engine_.LeftMargin();
}

void ReportLayout::HeadingRow() {
  engine_.ClearTabs();
  // The first tab is placed at the left margin and later ones are passed -1. With a grid the
  // headings are centred in boxed cells.
  for (size_t c = 0; c < heads_.size(); ++c)
    engine_.AddTab(c == 0 ? engine_.LeftMargin() : -1, s_.printGrid ? Align::Center : Align::Left,
                   entries_[size_t(heads_[c])].width, 0, s_.printGrid ? kBoxAll : 0);
  FontSpec f = body_;
  f.style = uint8_t(1 | (s_.printGrid ? 0 : 4));
  f.color = 0;
  engine_.SetFontSpec(f);
  for (size_t c = 0; c < heads_.size(); ++c) {
    const Entry& e = entries_[size_t(heads_[c])];
    // Labels longer than the column are cut to its width in the heading font.
    const QString heading = CutToWidth(engine_.Measurer(), labels_.value(e.field), f, Below, e.width);
    engine_.PrintTab(heading, s_.printGrid ? 1.5 : 0.5);
  }
  engine_.NewLine();
  RestoreBodyFont();
}

void ReportLayout::DataTabs() {
  engine_.ClearTabs();
  for (size_t c = 0; c < heads_.size(); ++c) {
    const size_t i = size_t(heads_[c]);
    // Numbers align right only when they stand alone in their cell. A cell shared with in-line
    // entries holds joined text and stays left-aligned.
    const bool alone = i + 1 >= entries_.size() || !entries_[i + 1].inLine;
    const bool right = entries_[i].kind == ValueKind::Numeric && alone;
    engine_.AddTab(c == 0 ? engine_.LeftMargin() : -1, right ? Align::Right : Align::Left, entries_[i].width,
                   s_.printGrid ? 0.04 : 0, s_.printGrid ? (kBoxLeft | kBoxRight) : 0);
  }
}

void ReportLayout::TotalsRow() {
  FontSpec f = body_;
  f.style |= 1;
  engine_.SetFontSpec(f);
  engine_.FirstTab();
  for (size_t c = 0; c < heads_.size(); ++c) {
    const Entry& e = entries_[size_t(heads_[c])];
    QString t;
    // Numeric cells show their sums. The first cell shows 'Totals:' unless it is numeric itself.
    if (e.kind == ValueKind::Numeric) t = FormatNumber(double(e.total), source_.HasDecimals(e.field));
    else if (c == 0) t = ReportText::kTotals;
    engine_.PrintTab(t);
  }
  engine_.NewLine();
  engine_.DrawLine(engine_.LeftMargin(), engine_.Y(), CellsEnd(), engine_.Y());
  RestoreBodyFont();
}

bool ReportLayout::ColumnsPage(int /*page*/) {
  engine_.SetStatusLine(0, ReportText::kPrintingPage);
  // With no cells the job ends after this page.
  if (heads_.empty()) return false;
  if (s_.printFieldNames) {
    HeadingRow();
  } else if (s_.printGrid) {
    double end = engine_.LeftMargin();
    for (int h : heads_) end += entries_[size_t(h)].width;
    engine_.DrawLine(engine_.LeftMargin(), engine_.Y(), end, engine_.Y());
  }
  DataTabs();
  // The totals row did not fit on the last data page, so it is printed alone on this one.
  if (totalsPhase_) {
    TotalsRow();
    return false;
  }
  bool pageEmpty = true;
  const double lh = engine_.LineHeight();
  while (!exhausted_ && (engine_.LinesLeft() > 0 || pageEmpty)) {
    const double rowTop = engine_.Y();
    // A record whose picture does not fit waits for the next page, where it
    // is printed whatever room it finds.
    if (hasPicture_ && !memoPending_ && !pageEmpty && rowTop > engine_.TopMargin() + 2 * lh) {
      bool defer = false;
      for (int h : heads_) {
        const Entry& e = entries_[size_t(h)];
        if (e.kind != ValueKind::Picture) continue;
        PictureValue p;
        try {
          p = source_.Picture(e.field);
        } catch (...) {
        }
        // A picture fits when it ends a line above the body bottom, the same room the drawing code
        // below cuts to.
        if (PictureHeight(p, e.width - 0.2) > engine_.BodyBottom() - rowTop - lh + kEps) defer = true;
      }
      if (defer) break;
    }
    double rowBottom = rowTop;
    // A continuation prints only the unfinished memos; its text cells were written on the previous
    // page.
    const bool continuation = memoPending_;
    if (!continuation) {
      engine_.FirstTab();
      for (int h : heads_) {
        Entry& e = entries_[size_t(h)];
        if (e.kind == ValueKind::Memo || e.kind == ValueKind::Picture) {
          // Memo and picture cells stay empty here and are drawn below from the row top.
          engine_.PrintTab({});
          continue;
        }
        if (e.kind == ValueKind::Numeric && totals_) e.total += NumberOf(e);
        engine_.PrintTab(LineText(h));
      }
    }
    memoPending_ = false;
    for (int h : heads_) {
      Entry& e = entries_[size_t(h)];
      // On a continuation, memos that already finished are skipped.
      if (e.kind != ValueKind::Memo || (continuation && e.memoPos == 0)) continue;
      engine_.SetY(rowTop);
      QString memo;
      try {
        memo = source_.Text(e.field);
      } catch (...) {
      }
      engine_.LoadMemo(memo);
      engine_.SetMemoPos(e.memoPos);
      const TabCell& cell = engine_.Tab(e.cell);
      engine_.SetMemoEdges(cell.start + cell.margin, cell.End() - cell.margin);
      engine_.PrintMemo(std::max(engine_.LinesLeft(), pageEmpty ? 1 : 0), s_.printGrid ? &cell : nullptr);
      e.memoPos = engine_.MemoDone() ? 0 : engine_.MemoPos();
      // An unfinished memo ends the page after this row, and the next page resumes it.
      if (e.memoPos) memoPending_ = true;
      rowBottom = std::max(rowBottom, engine_.Y());
    }
    if (!continuation) {
      for (int h : heads_) {
        const Entry& e = entries_[size_t(h)];
        if (e.kind != ValueKind::Picture) continue;
        PictureValue p;
        try {
          p = source_.Picture(e.field);
        } catch (...) {
        }
        const TabCell& cell = engine_.Tab(e.cell);
        // Drawn 0.2 inch narrower than the cell and 0.1 inch in from its inner edge.
        double w = std::max(0.0, e.width - 0.2);
        double ph = PictureHeight(p, w);
        // Cut to the room left above the bottom margin, keeping a line below.
        const double room = engine_.BodyBottom() - lh - rowTop;
        if (ph > room) {
          const double cut = std::max(0.0, room);
          w = ph > 0 ? w * cut / ph : 0;
          ph = cut;
        }
        const double x = cell.start + cell.margin + 0.1;
        if (ph > 0 && w > 0) engine_.DrawImage({x, rowTop, x + w, rowTop + ph}, p.bytes, p.width, p.height);
        // The row reaches one line below the picture.
        rowBottom = std::max(rowBottom, rowTop + ph + lh);
      }
    }
    engine_.SetY(rowBottom);
    pageEmpty = false;
    if (!memoPending_) {
      if (s_.printGrid)
        for (int h : heads_) {
          const TabCell& cell = engine_.Tab(entries_[size_t(h)].cell);
          engine_.DrawLine(cell.start, rowTop, cell.start, rowBottom);
          engine_.DrawLine(cell.End(), rowTop, cell.End(), rowBottom);
        }
      // The cursor moves to the next record only once no memo is pending.
      if (s_.oneRecord) exhausted_ = true;
      else exhausted_ = !source_.Next();
      // A text-only row leaves Y at the row top, so this line feed gives the row its height.
      if (engine_.Y() <= rowTop + kEps) engine_.NewLine();
      if (s_.printGrid) engine_.DrawLine(engine_.LeftMargin(), engine_.Y(), CellsEnd(), engine_.Y());
    } else {
      break;
    }
  }
  if (!exhausted_) {
    // Draws a closing rule at the foot of a page that continues.
    engine_.DrawLine(engine_.LeftMargin(), engine_.Y(), CellsEnd(), engine_.Y());
    return true;
  }
  if (!totals_) return false;
  totalsPhase_ = true;
  // With no line left for totals, one more page is asked for, and ColumnsPage prints the totals
  // there through totalsPhase_.
  if (engine_.LinesLeft() < 1) return true;
  TotalsRow();
  return false;
}

}  // namespace quillary::printing
