// Report jobs on real outputs: a PDF read back by poppler's tools, the
// status window cancelled by a click, and the preview driven by clicks and
// keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <map>

#include "printing/ui/preview_form.h"
#include "printing/ui/printer_choice.h"
#include "printing/ui/report_runner.h"
#include "printing/ui/table_source.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "tables/database.h"
#include "support/temp_home.h"

namespace quillary::printing {
namespace {

// ListSource is an in-memory ReportSource with count_ rows. Every field is text. Field 0 is "Site"
// plus the row number, and every other field reads "www". First rewinds at_ to 0 and reports
// whether any row exists, so a count of 0 gives a report with no rows. Next advances and reports
// whether at_ is still below count_.
class ListSource : public ReportSource {
 public:
  explicit ListSource(int count) : count_(count) {}
  ValueKind Kind(int) const override { return ValueKind::Text; }
  bool First() override { return (at_ = 0) < count_; }
  bool Next() override { return ++at_ < count_; }
  // The row number is at_ + 1, padded to three digits with '0'. Row 0 gives "Site001" and row 52
  // gives "Site053", the same strings the PDF test searches for.
  QString Text(int f) override { return f == 0 ? QString("Site%1").arg(at_ + 1, 3, 10, QChar('0')) : "www"; }
  double Number(int) override { return 0; }
  QDate Date(int) override { return {}; }
  PictureValue Picture(int) override { return {}; }

 private:
  int count_;
  int at_ = 0;
};

// Builds one label per user field, "Field0" up to Field(kUserFields - 1), for the labels argument
// of each RunReport call.
QStringList Labels() {
  QStringList l;
  for (int i = 0; i < kUserFields; ++i) l << QString("Field%1").arg(i);
  return l;
}

// Builds the report record and turns it into job settings. Width 8.5 and height 11 come out in
// pdfinfo as 612 x 792 pts, since 8.5 * 72 = 612 and 11 * 72 = 792. Entries are added for fields 0
// and 1, which the ListSource fills.
ReportJobSettings Settings(int records) {
  TReportRec rec;
  rec.PageWidth = "8.5";
  rec.PageHeight = "11";
  rec.Title = "Internet Sites";
  rec.Layout = 1;
  rec.AddEntry(0, 200);
  rec.AddEntry(1, 200);
  (void)records;
  return MakeJobSettings(rec, false, false, -1);
}

// Returns the program's standard output as UTF-8. If the program does not finish within 30 seconds
// it returns an empty string, so the callers' contains checks fail instead of hanging.
QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(30000)) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Presses OK once the job has ended, noting the status shown then.
void ClickOkWhenDone(TReportForm& form, QString* status = nullptr) {
  // The end of the job is only visible through Ran(), so the form is polled every 20 ms from the
  // event loop. The timer is parented to the form and is deleted with it.
  auto* poll = new QTimer(&form);
  QObject::connect(poll, &QTimer::timeout, &form, [&form, status, poll] {
    // While the job runs, this same button cancels it (CancelStopsAPreviewJob clicks it for that),
    // so the click waits until Ran() is true.
    if (!form.Ran()) return;
    // The timer stops before clicking so that a later tick cannot press the button a second time.
    poll->stop();
    if (status) *status = form.StatusLabel()->text();
    // Saves a screenshot of the finished status window only when QUILLARY_STATUS_PNG names a file.
    if (!qEnvironmentVariableIsEmpty("QUILLARY_STATUS_PNG")) form.grab().save(qEnvironmentVariable("QUILLARY_STATUS_PNG"));
    EXPECT_EQ(form.CancelBtn()->text(), "OK");
    QTest::mouseClick(form.CancelBtn(), Qt::LeftButton);
  });
  poll->start(20);
}

class ReportOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only pdftotext is looked up. The tests also run pdfinfo and pdffonts.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "poppler-utils missing";
  }
  // The hooks capture this test's locals by reference, so they are cleared before the next test
  // runs.
  void TearDown() override { SetRunnerHooks({}); }
  test::TempHome home_;
  // Collects the messages the job shows. Tests read them through shown.
  test::ScriptedMessages msgs_;
  QTemporaryDir dir_;
};

TEST_F(ReportOutput, PdfIsReadByPoppler) {
  // Rows of two lines and an empty one: 53 records fill three pages.
  ListSource source(53);
  ReportJobSettings s = Settings(53);
  s.pdfPath = dir_.filePath("report.pdf");
  ASSERT_EQ(RunReport(s, source, Labels(), nullptr), JobEnd::Completed);
  EXPECT_TRUE(msgs_.shown.empty());
  const QString text = RunTool("pdftotext", {"-layout", s.pdfPath, "-"});
  ASSERT_TRUE(text.contains("Internet Sites"));
  // Each site name is searched from where the previous one was found. indexOf returns -1 for a
  // missing name, which fails ASSERT_GE, so all 53 must appear and in order.
  qsizetype at = 0;
  for (int i = 1; i <= 53; ++i) {
    const qsizetype next = text.indexOf(QString("Site%1").arg(i, 3, 10, QChar('0')), at);
    ASSERT_GE(next, at) << i;
    at = next;
  }
  for (int p = 1; p <= 3; ++p) EXPECT_TRUE(text.contains(QString("Page %1").arg(p))) << p;
  // "Page 4" must be absent, so the report has exactly three numbered pages.
  EXPECT_FALSE(text.contains("Page 4"));
  const QString info = RunTool("pdfinfo", {s.pdfPath});
  // The trailing newline in the pattern keeps a count such as 30 from matching "Pages: 3".
  EXPECT_TRUE(info.contains(QRegularExpression("Pages: +3\\n"))) << info.toStdString();
  EXPECT_TRUE(info.contains("612 x 792 pts")) << info.toStdString();
  // Every font embedded: the "emb" column says yes on each font line.
  const QStringList fonts = RunTool("pdffonts", {s.pdfPath}).split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(fonts.isEmpty());
  for (const QString& line : fonts) {
    const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
    ASSERT_GE(cols.size(), 5);
    // Columns are counted from the right because font names and types can contain spaces. The last
    // five are emb, sub, uni, and the two numbers of the object ID, so emb is fifth from the end.
    EXPECT_EQ(cols[cols.size() - 5], "yes") << line.toStdString();
  }
  // Landscape turns the page the device gets.
  s.orientation = 1;
  s.pdfPath = dir_.filePath("wide.pdf");
  // A fresh five-row source is used for the landscape run, whose page size comes out with width
  // and height swapped.
  ListSource again(5);
  ASSERT_EQ(RunReport(s, again, Labels(), nullptr), JobEnd::Completed);
  EXPECT_TRUE(RunTool("pdfinfo", {s.pdfPath}).contains("792 x 612 pts"));
}

TEST_F(ReportOutput, UnwritablePdfEndsCanceledWithAnError) {
  ListSource source(3);
  ReportJobSettings s = Settings(3);
  // The "missing/dir" parent directories are never created, so the PDF file cannot be opened.
  s.pdfPath = dir_.filePath("missing/dir/report.pdf");
  QString status;
  RunnerHooks hooks;
  // The job ends canceled and leaves the status window open, so OK must be clicked for RunReport
  // to return.
  hooks.statusShown = [&](TReportForm& form) { ClickOkWhenDone(form, &status); };
  SetRunnerHooks(hooks);
  ASSERT_EQ(RunReport(s, source, Labels(), nullptr), JobEnd::Canceled);
  ASSERT_EQ(msgs_.shown.size(), 1u);
  // The message carries the path with native separators.
  EXPECT_EQ(msgs_.shown[0].text, text::kPdfFailed.arg(QDir::toNativeSeparators(s.pdfPath)));
  EXPECT_EQ(status, "\nReport Canceled!");
}

TEST_F(ReportOutput, CancelStopsAPreviewJob) {
  // 20000 rows keep the job running long enough for the queued Cancel click to arrive mid-job.
  ListSource source(20000);
  ReportJobSettings s = Settings(20000);
  s.preview = true;
  QString status;
  bool previewShown = false;
  RunnerHooks hooks;
  hooks.statusShown = [&](TReportForm& form) {
    // Fires from the event pump while the job runs.
    QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.CancelBtn(), Qt::LeftButton); });
    // After the cancel, the window waits for OK like any ended job.
    ClickOkWhenDone(form, &status);
  };
  hooks.previewShown = [&](QDialog& d) {
    previewShown = true;
    d.accept();
  };
  SetRunnerHooks(hooks);
  EXPECT_EQ(RunReport(s, source, Labels(), nullptr), JobEnd::Canceled);
  EXPECT_EQ(status, "\nReport Canceled!");
  EXPECT_FALSE(previewShown);
  // A canceled preview job leaves no preview file behind.
  EXPECT_FALSE(QFile::exists(PreviewFilePath()));
}

TEST_F(ReportOutput, PreviewByClicksAndKeys) {
  // An empty printer list makes the preview's Print button take the no-printers path.
  SetPrinterListHook([] { return QStringList(); });
  ListSource source(90);  // five pages
  ReportJobSettings s = Settings(90);
  s.preview = true;
  bool seen = false;
  RunnerHooks hooks;
  // The hook runs while the preview dialog is up, so the test drives it synchronously and must
  // close it at the end.
  hooks.previewShown = [&](QDialog& d) {
    auto& p = static_cast<TRptPreviewForm&>(d);
    seen = true;
    EXPECT_EQ(p.windowTitle(), "Report Preview");
    EXPECT_EQ(p.PageLbl()->text(), "Page 1 of 5");
    // The buttons are found by object name.
    QTest::mouseClick(p.findChild<QPushButton*>("Next Page"), Qt::LeftButton);
    EXPECT_EQ(p.PageLbl()->text(), "Page 2 of 5");
    EXPECT_EQ(p.PageEd()->text(), "2");
    p.ZoomEd()->setFocus();
    p.ZoomEd()->selectAll();
    QTest::keyClicks(p.ZoomEd(), "150");
    // Return commits the typed zoom. The dialog stays visible afterwards.
    QTest::keyClick(p.ZoomEd(), Qt::Key_Return);
    EXPECT_EQ(p.Zoom(), 150);
    EXPECT_TRUE(p.isVisible());
    // Page 9 is beyond the five pages, and the label shows the last page, 5.
    p.PageEd()->setText("9");
    QTest::keyClick(p.PageEd(), Qt::Key_Return);
    EXPECT_EQ(p.PageLbl()->text(), "Page 5 of 5");
    QTest::mouseClick(p.findChild<QPushButton*>("Print"), Qt::LeftButton);
    ASSERT_EQ(msgs_.shown.size(), 1u) << msgs_.shown[0].text.toStdString();
    EXPECT_EQ(msgs_.shown[0].text, text::kNoPrinters);
    if (!qEnvironmentVariableIsEmpty("QUILLARY_PREVIEW_PNG")) {
      // The screenshot is taken at page 1 and 100% zoom.
      p.SetPage(1);
      p.SetZoom(100);
      p.grab().save(qEnvironmentVariable("QUILLARY_PREVIEW_PNG"));
    }
    // Escape closes the preview. After that RunReport goes on and reports Completed.
    QTest::keyClick(&p, Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
  };
  SetRunnerHooks(hooks);
  EXPECT_EQ(RunReport(s, source, Labels(), nullptr), JobEnd::Completed);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(QFile::exists(PreviewFilePath()));
  // Restores the real printer list for later tests.
  SetPrinterListHook({});
}

TEST_F(ReportOutput, PrinterJobWithoutPrintersWarns) {
  SetPrinterListHook([] { return QStringList(); });
  ListSource source(3);
  // The window closes by itself.
  EXPECT_EQ(RunReport(Settings(3), source, Labels(), nullptr), JobEnd::Refused);
  ASSERT_EQ(msgs_.shown.size(), 1u);
  EXPECT_EQ(msgs_.shown[0].text, text::kNoPrinters);
  SetPrinterListHook({});
}

TEST(TableSource, EveryRecordOfTheSelectionThenTheTableAsItWas) {
  test::TempHome home;
  test::UseRecordStoreIn(home.path());
  test::MakeTitleDatabase({"Cherry", "Apple", "Berry", "Banana", "Avocado"}, test::kTitlePos);
  ASSERT_TRUE(tables::OpenDatabase());
  dbase::Table& t = tables::Db().Data;
  // The letter range keeps only titles starting with B, so the table's view holds Banana then
  // Berry. Next moves to Berry.
  ASSERT_TRUE(tables::Db().Index.SetLetterRange(t, 'B'));
  t.Next();
  ASSERT_EQ(t.AsText(test::kTitlePos), "Berry");
  // The current record is remembered to check that the report source puts it back.
  const dbase::RecNo shown = t.CurrentRecNo();
  {
    TableReportSource all(t, &tables::Db().Index, false, -1);
    // Lifting the range lets the source walk all five titles in index order.
    all.LiftLetterRange();
    QStringList titles;
    for (bool more = all.First(); more; more = all.Next()) titles << all.Text(0);
    EXPECT_EQ(titles, QStringList({"Apple", "Avocado", "Banana", "Berry", "Cherry"}));
  }
  EXPECT_EQ(t.CurrentRecNo(), shown);
  // After the source is destroyed, the B range is back in force with its two records.
  EXPECT_EQ(t.RecordCount(), 2);
  {
    // With true and 0, the source yields exactly one record, Banana, the first of the B range.
    TableReportSource one(t, &tables::Db().Index, true, 0);
    ASSERT_TRUE(one.First());
    EXPECT_EQ(one.Text(0), "Banana");
    EXPECT_FALSE(one.Next());
  }
  EXPECT_EQ(t.CurrentRecNo(), shown);
  tables::CloseDatabase();
}

}  // namespace
}  // namespace quillary::printing
