// The link objects over the browser ways: the address prefix, sending,
// capturing into the form's editors and into a stored record, with fake ways.
#include <gtest/gtest.h>

#include <QProcess>
#include <map>

#include "internet/browser_link.h"
#include "shell/clock.h"
#include "support/record_store_fixture.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"
#include "tables/database.h"
#include "tables/table_utils.h"

namespace quillary {
namespace {

using browser::Capture;
using browser::CaptureStatus;

TEST(AddressPrefix, ByAddressType) {
  struct Case {
    const char* address;
    const char* type;
    const char* sent;
  } cases[] = {
      {"www.example.org", "WWW", "http://www.example.org"},
      {"www.example.org", "www", "http://www.example.org"},
      {"ftp.example.org/pub", "ftp", "ftp://ftp.example.org/pub"},
      {"ftp.example.org/pub", "FTP", "ftp://ftp.example.org/pub"},
      {"gopher.example.org", "gopher", "gopher://gopher.example.org"},
      {"news:comp.lang.c", "News", "news:comp.lang.c"},
      {"comp.lang.c", "News", "news:comp.lang.c"},
      {"comp.lang.c", "newsgroup", "news:comp.lang.c"},
      {"news:comp.lang.c", "NEWS server", "news:comp.lang.c"},
      {"https://example.org", "WWW", "https://example.org"},
      {"ftp://example.org", "News", "ftp://example.org"},
      {"someone@example.org", "Mail", "someone@example.org"},
      {"www.example.org", "", "www.example.org"},
      {"-P x", "", "-P x"},
      {"", "WWW", "http://"},
  };
  // The streamed address and type name the row that failed.
  for (const Case& c : cases) EXPECT_EQ(AddressWithPrefix(c.address, c.type), c.sent) << c.address << " " << c.type;
}

// Stands in for the browser. CapturePage hands back whatever `next` holds and records whether a
// title-only capture was asked for. Send records each address and answers with `accept`.
struct FakeWays final : browser::BrowserWays {
  Capture next;
  bool accept = true;
  QStringList sent;
  std::vector<bool> titleOnly;
  Capture CapturePage(bool t) override {
    titleOnly.push_back(t);
    return next;
  }
  bool Send(const QString& a) override {
    sent << a;
    return accept;
  }
};

// Editors keyed by field number. An unset field reads as empty, and every field reports a maximum
// length of 254, which the too-long addresses below exceed.
struct FakeEditors final : BrowserEditors {
  std::map<int, QString> text;
  QString Text(int f) const override { return text.count(f) ? text.at(f) : QString(); }
  void SetText(int f, const QString& t) override { text[f] = t; }
  int MaxLength(int) const override { return 254; }
};

// Editor field numbers as the link maps them; fields 4 and 5 take no part in these tests.
constexpr int kTitleField = 0, kAddressField = 1, kCat1Field = 2, kCat2Field = 3, kTypeField = 6;

// With no editors, string 2 defaults to the WWW type, string 3 to the Unknown category and string
// 4 to empty. FieldIndex maps the link's string order (address, title, type, first and second
// category) onto editor fields; for example, string 0 goes to field 1.
TEST(BrowserLink, DefaultsAndFieldIndexes) {
  FakeWays ways;
  TBrowser0 b(nullptr, ways);
  EXPECT_EQ(b.GetString(2), "WWW");
  EXPECT_EQ(b.GetString(3), "Unknown");
  EXPECT_EQ(b.GetString(4), "");
  EXPECT_EQ(b.FieldIndex(0), kAddressField);
  EXPECT_EQ(b.FieldIndex(1), kTitleField);
  EXPECT_EQ(b.FieldIndex(2), kTypeField);
  EXPECT_EQ(b.FieldIndex(3), kCat1Field);
  EXPECT_EQ(b.FieldIndex(4), kCat2Field);
}

// The address is 312 characters: 12 for "example.org/" plus 300. It is sent whole with the http
// prefix, so the 254-character editor limit holds back storing only, not sending, and no message
// appears.
TEST(BrowserLink, SendTakesTheEditorsAddressAndTypeUncut) {
  FakeWays ways;
  FakeEditors ed;
  const QString longPath = QString(300, 'p');
  ed.text[kAddressField] = "example.org/" + longPath;
  ed.text[kTypeField] = "WWW";
  test::ScriptedMessages msgs;
  TBrowser0 b(&ed, ways);
  EXPECT_TRUE(b.Send());
  EXPECT_EQ(ways.sent, QStringList{"http://example.org/" + longPath});
  EXPECT_TRUE(msgs.shown.empty());
}

// The captured address and title replace what the editors held. The non-empty FTP type stays, the
// missing first category takes the Unknown default, and the empty second category takes its empty
// default. A single full capture, not a title-only one, is asked for.
TEST(BrowserLink, CaptureFillsAddressAndTitleAlwaysTheRestOnlyWhenEmpty) {
  FakeWays ways;
  ways.next = {CaptureStatus::Found, {"http://new/", "New"}};
  FakeEditors ed;
  ed.text = {{kTitleField, "old"}, {kAddressField, "old"}, {kTypeField, "FTP"}, {kCat2Field, ""}};
  test::ScriptedMessages msgs;
  TBrowser0 b(&ed, ways);
  ASSERT_TRUE(b.CaptureIntoEditors());
  EXPECT_TRUE(b.Found());
  EXPECT_EQ(ed.text[kTitleField], "New");
  EXPECT_EQ(ed.text[kAddressField], "http://new/");
  EXPECT_EQ(ed.text[kTypeField], "FTP");
  EXPECT_EQ(ed.text[kCat1Field], "Unknown");
  EXPECT_EQ(ed.text[kCat2Field], "");
  EXPECT_EQ(ways.titleOnly, std::vector<bool>{false});
}

// An empty captured address counts as success, yet it touches no field and shows nothing.
TEST(BrowserLink, NothingIsWrittenForAnEmptyOrTooLongAddress) {
  FakeWays ways;
  FakeEditors ed;
  ed.text = {{kTitleField, "old"}, {kAddressField, "old"}};
  const auto before = ed.text;
  test::ScriptedMessages msgs;
  ways.next = {CaptureStatus::Found, {"", "Title"}};
  TBrowser0 empty(&ed, ways);
  EXPECT_TRUE(empty.CaptureIntoEditors());
  EXPECT_EQ(ed.text, before);
  EXPECT_TRUE(msgs.shown.empty());

  ways.next = {CaptureStatus::Found, {"http://x/" + QString(246, 'a'), "Title"}};  // 255 characters
  TBrowser0 tooLong(&ed, ways);
  EXPECT_FALSE(tooLong.CaptureIntoEditors());
  EXPECT_EQ(ed.text, before);
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
  EXPECT_EQ(msgs.shown[0].text, "Web page address is too long to be stored.");
}

// Here `accept` is false and `next` is left at its default, so both capturing and sending fail and
// Found stays false. The editors keep their text, and each failure shows the same error with OK
// and Help buttons and help topic 113.
TEST(BrowserLink, NoBrowserShowsTheMessageAndChangesNothing) {
  FakeWays ways;
  ways.accept = false;
  FakeEditors ed;
  ed.text = {{kTitleField, "old"}, {kAddressField, "www.example.org"}};
  const auto before = ed.text;
  test::ScriptedMessages msgs;
  TBrowser0 capture(&ed, ways);
  EXPECT_FALSE(capture.CaptureIntoEditors());
  EXPECT_FALSE(capture.Found());
  EXPECT_EQ(ed.text, before);
  TBrowser0 send(&ed, ways);
  EXPECT_FALSE(send.Send());
  EXPECT_FALSE(send.Found());
  ASSERT_EQ(msgs.shown.size(), 2u);
  for (const auto& m : msgs.shown) {
    EXPECT_EQ(m.kind, MsgKind::Error);
    EXPECT_EQ(m.text,
              "Browser Not Found!\nYou have to start your Web Browser before using this function.\n"
              "See Help for a list of currently supported browsers.");
    EXPECT_EQ(m.buttons, MsgButtons::OkHelp);
    EXPECT_EQ(m.helpTopic, 113);
  }
}

// A NotSaved capture gives only an information message: nothing is written and the user is asked
// to retry.
TEST(BrowserLink, AStoreBehindItsWindowAsksToTryAgain) {
  FakeWays ways;
  ways.next = {CaptureStatus::NotSaved, {}};
  FakeEditors ed;
  test::ScriptedMessages msgs;
  TBrowser0 b(&ed, ways);
  EXPECT_FALSE(b.CaptureIntoEditors());
  EXPECT_TRUE(ed.text.empty());
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Information);
  EXPECT_EQ(msgs.shown[0].text, "The browser has not saved its current page yet. Try again in a few seconds.");
}

// A title-only capture succeeds with an empty address and puts the caption in string 1. Capturing
// the address from the same empty result fails.
TEST(BrowserLink, TheTitleButtonMayTakeACaption) {
  FakeWays ways;
  ways.next = {CaptureStatus::Found, {"", "Caption"}};
  TBrowser0 b(nullptr, ways);
  EXPECT_TRUE(b.CaptureTitle());
  EXPECT_EQ(b.GetString(1), "Caption");
  EXPECT_EQ(ways.titleOnly, std::vector<bool>{true});
  TBrowser0 a(nullptr, ways);
  EXPECT_FALSE(a.CaptureAddress());
}

// ========================================================= stored records

constexpr int kTitlePos = 2, kAddressPos = 3, kCat1Pos = 4, kTypePos = 8, kDatePos = 9;

class CaptureIntoRecord : public ::testing::Test {
 protected:
  // Each test gets its own record store in a temporary home, holding a title database of three
  // numbered records (T00, T01, ...), which is opened before the test.
  void SetUp() override {
    test::UseRecordStoreIn(home.path());
    test::MakeTitleDatabase(test::Numbered(3));
    ASSERT_TRUE(tables::OpenDatabase());
  }
  // Closing and resetting the shared database keeps one test's open tables from leaking into the
  // next.
  void TearDown() override {
    tables::CloseDatabase();
    tables::Db().Reset();
  }
  // Moves the data table to the zero-based position and returns it, so position 0 reads T00.
  dbase::Table& At(uint64_t position) {
    dbase::Table& t = tables::Db().Data;
    tables::GotoPosition(t, position);
    return t;
  }
  // Field text is compared after trimming, so padding stored around it does not count.
  QString Text(uint64_t position, int field) { return QString::fromStdString(At(position).AsText(field)).trimmed(); }

  test::TempHome home;
  test::ScriptedMessages msgs;
  FakeWays ways;
  // A fixed clock makes the date stamped into captured records predictable.
  ScopedClock clock{QDateTime(QDate(2026, 3, 14), QTime(9, 0))};
};

// Record 1's type is set to Gopher first, to show that the capture keeps it. Title and address are
// overwritten, the first category gets Unknown and the date field gets the clock's day. Record 0
// and the record count stay as they were, and no message appears.
TEST_F(CaptureIntoRecord, WritesTheRecordAtThePositionDatedToday) {
  ways.next = {CaptureStatus::Found, {"http://x/", "X"}};
  {
    dbase::Table& t = At(1);
    t.Edit();
    t.SetText(kTypePos, "Gopher");
    t.Post();
  }
  TBrowser b(nullptr, ways);
  ASSERT_TRUE(b.CaptureIntoRecord(tables::Db(), 1, false));
  EXPECT_EQ(Text(1, kTitlePos), "X");
  EXPECT_EQ(Text(1, kAddressPos), "http://x/");
  EXPECT_EQ(Text(1, kCat1Pos), "Unknown");
  EXPECT_EQ(Text(1, kTypePos), "Gopher");
  EXPECT_EQ(At(1).AsDate(kDatePos), (dbase::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(14)}));
  EXPECT_EQ(Text(0, kTitlePos), "T00");
  EXPECT_EQ(tables::RecordCount(tables::Db().Data), 3u);
  EXPECT_TRUE(msgs.shown.empty());
}

// Position 3 equals the record count, so with the third argument true a fourth record is added.
// The template callback fills it, then the captured title replaces the template's title while the
// template's type stays.
TEST_F(CaptureIntoRecord, PastTheEndAppendsFromTheTemplate) {
  ways.next = {CaptureStatus::Found, {"http://x/", "X"}};
  TBrowser b(nullptr, ways);
  ASSERT_TRUE(b.CaptureIntoRecord(tables::Db(), 3, true, [](dbase::Table& t) {
    t.SetText(kTypePos, "Template type");
    t.SetText(kTitlePos, "Template title");
  }));
  EXPECT_EQ(tables::RecordCount(tables::Db().Data), 4u);
  EXPECT_EQ(Text(3, kTitlePos), "X");
  EXPECT_EQ(Text(3, kTypePos), "Template type");
  EXPECT_EQ(At(3).AsDate(kDatePos), (dbase::Date{std::chrono::year(2026), std::chrono::March, std::chrono::day(14)}));
}

// With no capture available the call fails at position 3. A 259-character address (9 + 250) then
// fails at position 1. No record is added or changed, and the two messages are the missing-browser
// error and then the too-long error.
TEST_F(CaptureIntoRecord, NoBrowserOrALongAddressWritesNothing) {
  TBrowser none(nullptr, ways);
  EXPECT_FALSE(none.CaptureIntoRecord(tables::Db(), 3, false));
  ways.next = {CaptureStatus::Found, {"http://x/" + QString(250, 'a'), "X"}};
  TBrowser tooLong(nullptr, ways);
  EXPECT_FALSE(tooLong.CaptureIntoRecord(tables::Db(), 1, false));
  EXPECT_EQ(tables::RecordCount(tables::Db().Data), 3u);
  EXPECT_EQ(Text(1, kTitlePos), "T01");
  ASSERT_EQ(msgs.shown.size(), 2u);
  EXPECT_EQ(msgs.shown[0].helpTopic, 113);
  EXPECT_EQ(msgs.shown[1].text, "Web page address is too long to be stored.");
}

// A separate process started by HoldRecord holds a record while the capture into position 1 runs.
// The capture fails with the in-use error and the title keeps T01. The holder is killed and waited
// for before the table is read again.
TEST_F(CaptureIntoRecord, ARecordAnotherCopyHoldsIsReported) {
  QProcess holder;
  test::HoldRecord(holder, 2);
  ways.next = {CaptureStatus::Found, {"http://x/", "X"}};
  TBrowser b(nullptr, ways);
  EXPECT_FALSE(b.CaptureIntoRecord(tables::Db(), 1, false));
  holder.kill();
  holder.waitForFinished(3000);
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
  EXPECT_EQ(msgs.shown[0].text, "Record in use - not Updated!");
  EXPECT_EQ(Text(1, kTitlePos), "T01");
}

}  // namespace
}  // namespace quillary
