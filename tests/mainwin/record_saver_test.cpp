// The record saver over a real record table made from the template tables,
// with field editors that are plain values: loading, the blank rule, saving
// with retries and the question, the letter a saved record moves to, the
// unattended save, and how values (memo line breaks above all) are stored.
#include "mainwin/record_saver.h"

#include <QDir>
#include <QFile>

#include "mainwin/field_values.h"
#include "shell/clock.h"
#include "shell/event_pump.h"
#include "tables/tables_fixture.h"

namespace quillary::test {
namespace {

// Form field numbers. The record table's columns are one higher, as Stored and StoreRecord show
// with n + 1.
constexpr int kTitle = 1, kAddress = 2, kKeywords = 5, kDate = 8, kDescription = 15, kNotes = 16;

// An editor without a control: the text of a text or memo field, or a
// date; read and written through the same value rules as the form's.
class ValueEditor final : public FieldEditor {
 public:
  explicit ValueEditor(int n) : n_(n) {}
  int FieldNumber() const override { return n_; }
  // Counts every load and reads the value by the field's kind, so a date field uses ReadDate with
  // the template flag.
  void Load(const dbase::Table& table, int field, bool fromTemplate) override {
    ++loads;
    switch (table.Field(field).kind) {
      case dbase::FieldKind::Memo: text = ReadMemoText(table, field); break;
      case dbase::FieldKind::Date: date = ReadDate(table, field, fromTemplate); break;
      default: text = ReadLineText(table, field); break;
    }
  }
  void Store(dbase::Table& table, int field, SaveMode mode) override {
    // Stands for an editor whose value is unfinished: an unattended save leaves the stored value
    // as it was.
    if (refuseUnattended && mode == SaveMode::Unattended) return;
    switch (table.Field(field).kind) {
      case dbase::FieldKind::Memo: WriteMemoText(table, field, text); break;
      case dbase::FieldKind::Date: WriteDate(table, field, date); break;
      default: WriteLineText(table, field, text); break;
    }
  }
  void Clear() override {
    text.clear();
    date = QDate();
  }
  // Whitespace-only text with no valid date counts as blank.
  bool IsBlank() const override { return text.trimmed().isEmpty() && !date.isValid(); }
  void SetEditable(bool) override {}
  void Highlight(int, int) override {}

  QString text;
  QDate date;
  int loads = 0;
  bool refuseUnattended = false;  // stands for a date typed half

 private:
  int n_;
};

class Host final : public RecordFormHost {
 public:
  dbase::Table* table = nullptr;
  bool newRecord = true, inUse = false, readOnly = false;
  char shownLetter = 0;
  std::optional<bool> saved;
  std::vector<std::pair<char, char>> letterMoves;

  dbase::Table& EditTable() override { return *table; }
  bool NewRecordMode() const override { return newRecord; }
  bool RecordInUse() const override { return inUse; }
  bool ReadOnlyDatabase() const override { return readOnly; }
  QString DataFileName() const override { return "data.dbf"; }
  char ShownRecordLetter() const override { return shownLetter; }
  // Records each letter move as a pair of old and new letters.
  void RecordLetterChanged(char oldLetter, char newLetter) override { letterMoves.emplace_back(oldLetter, newLetter); }
  void SetRecordSaved(bool s) override { saved = s; }
};

// The question asked after every post attempt has been refused, or after a memo cannot be written.
const QString kCouldNotUpdate =
    "Could not Update the record!\nDo you want to continue anyway?\n"
    "(If you answer Yes changes to the current record will be discarded.)";

class RecordSaverTest : public TablesTest {
 protected:
  void SetUp() override {
    TablesTest::SetUp();
    ASSERT_TRUE(tables::OpenDatabase());
    // The edit table is a second handle on data.dbf in the database directory, and all 17 form
    // fields get a ValueEditor.
    edit.Bind(tables::DbDir(), "data.dbf");
    edit.Open();
    host.table = &edit;
    for (int n = 1; n <= 17; ++n) editors.push_back(std::make_unique<ValueEditor>(n));
    std::vector<FieldEditor*> plain;
    for (auto& e : editors) plain.push_back(e.get());
    // The saver receives raw pointers. It is declared after editors, so it is destroyed first and
    // never outlives them.
    saver.SetEditors(plain);
  }
  void TearDown() override {
    // Clears the pump before the table closes, since pump lambdas capture the test's locals.
    SetEventPump({});
    edit.Close();
    TablesTest::TearDown();
  }

  ValueEditor& E(int n) { return *editors[size_t(n - 1)]; }
  std::string Stored(int n) { return edit.AsText(n + 1); }
  std::string StoredBytes(int n) { return edit.AsBytes(n + 1); }
  // Appends and posts through the table directly, bypassing the saver, with a title, an address
  // and a description.
  void StoreRecord(const std::string& title, const std::string& description) {
    edit.Append();
    edit.SetText(kTitle + 1, title);
    edit.SetText(kAddress + 1, "www.example.org");
    edit.SetText(kDescription + 1, description);
    edit.Post();
  }

  dbase::Table edit;
  Host host;
  std::vector<std::unique_ptr<ValueEditor>> editors;
  RecordSaver saver{host};
};

TEST_F(RecordSaverTest, MemoLineBreaksAreStoredAsCrLfAndReadBackFromEither) {
  // As stored by this program, by a dBASE program, and by one writing LF.
  E(kTitle).text = "Breaks";
  // A lone LF is stored as CR LF, and an existing CR LF is not doubled.
  E(kDescription).text = "one\ntwo\n\nfour";
  E(kNotes).text = "kept\r\nonce";  // a CR LF already there is one break
  ASSERT_TRUE(saver.SaveCurrentRecord());
  edit.First();
  EXPECT_EQ(StoredBytes(kDescription), "one\r\ntwo\r\n\r\nfour");
  EXPECT_EQ(StoredBytes(kNotes), "kept\r\nonce");

  edit.Edit();
  // On loading, LF and CR LF both read back as a single LF.
  edit.SetText(kNotes + 1, "unix\nlines\r\nmixed\n");
  edit.Post();
  host.newRecord = false;
  saver.LoadFields(edit);
  EXPECT_EQ(E(kDescription).text, "one\ntwo\n\nfour");
  EXPECT_EQ(E(kNotes).text, "unix\nlines\nmixed\n");
  EXPECT_EQ(E(kTitle).text, "Breaks");
}

TEST_F(RecordSaverTest, TheShownRecordGetsItsFilterMarkAsItIsPostedOtherTablesDoNot) {
  // The record store's before-post evaluation, as the filter installs it.
  std::vector<const dbase::Table*> evaluated;
  // The hook marks any table it is given; the count shows that only the edit table is evaluated.
  tables::Db().EvaluateMark = [&](dbase::Table& t) {
    evaluated.push_back(&t);
    t.SetText(tables::kFilterMarkField, "0");
  };
  E(kTitle).text = "Marked";
  ASSERT_TRUE(saver.SaveCurrentRecord());
  edit.First();
  EXPECT_EQ(edit.AsText(tables::kFilterMarkField), "0");
  ASSERT_EQ(evaluated.size(), 1u);
  EXPECT_EQ(evaluated[0], &edit);
  dbase::Table& copy = tables::Db().CopyBuffer;
  copy.First();
  // Saving into the copy buffer does not call the hook, so the count stays at 1.
  ASSERT_TRUE(saver.SaveFields(copy));
  EXPECT_EQ(evaluated.size(), 1u);
  tables::Db().EvaluateMark = nullptr;
}

TEST_F(RecordSaverTest, LoadingWithoutARecordClearsAndATemplateDateMarkerBecomesToday) {
  ScopedClock clock(QDateTime(QDate(2004, 3, 10), QTime(9, 0)));
  E(kKeywords).text = "left over";
  // With no record, the editors are cleared without any Load call, so the leftover text goes and
  // loads stays 0.
  saver.LoadFields(edit);  // empty table
  EXPECT_TRUE(saver.IsBlank());
  EXPECT_EQ(E(kKeywords).loads, 0);

  edit.Append();
  edit.SetText(kTitle + 1, "Template");
  // 1899-12-31 is kept when loaded normally. With the template flag it becomes the clock's date,
  // 2004-03-10.
  edit.SetDate(kDate + 1, dbase::Date{std::chrono::year(1899), std::chrono::December, std::chrono::day(31)});
  edit.Post();
  edit.First();
  saver.LoadFields(edit);
  EXPECT_EQ(E(kDate).date, QDate(1899, 12, 31));
  saver.LoadFields(edit, true);
  EXPECT_EQ(E(kDate).date, QDate(2004, 3, 10));
}

TEST_F(RecordSaverTest, EachFieldGivesThePumpATurnWhileTheSaverIsBusy) {
  StoreRecord("Pumped", "memo");
  edit.First();
  int turns = 0, busyTurns = 0;
  // The pump runs once per field: 17 turns on loading and 17 more on saving makes 34. Busy is true
  // during every turn and false afterwards.
  SetEventPump([&] {
    ++turns;
    if (saver.Busy()) ++busyTurns;
  });
  saver.LoadFields(edit);
  EXPECT_EQ(turns, 17);
  host.newRecord = false;
  E(kKeywords).text = "more";
  ASSERT_TRUE(saver.SaveCurrentRecord());
  EXPECT_EQ(turns, 34);
  EXPECT_EQ(busyTurns, turns);
  EXPECT_FALSE(saver.Busy());
}

TEST_F(RecordSaverTest, ABlankFormStoresNothingAndAnExistingRecordKeepsItsValues) {
  // Whitespace only, so the form is blank: the save reports success and appends nothing.
  E(kKeywords).text = "   ";
  ASSERT_TRUE(saver.IsBlank());
  EXPECT_TRUE(saver.SaveCurrentRecord());
  EXPECT_EQ(host.saved, true);
  EXPECT_EQ(edit.RecordCount(), 0u);

  StoreRecord("Kept", "memo");
  edit.First();
  edit.Edit();
  host.newRecord = false;
  // A blank form over an existing record leaves its values and takes the table back to Browse
  // without a message.
  saver.ClearFields();
  EXPECT_TRUE(saver.SaveCurrentRecord());
  EXPECT_EQ(edit.State(), dbase::EditState::Browse);
  edit.First();
  EXPECT_EQ(Stored(kTitle), "Kept");
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(RecordSaverTest, NothingIsSavedOrAskedWhileTheRecordMayNotChange) {
  E(kTitle).text = "typed";
  bool readyAsked = false;
  for (auto [readOnly, inUse] : {std::pair{true, false}, std::pair{false, true}}) {
    host.readOnly = readOnly;
    host.inUse = inUse;
    host.saved.reset();
    // While the database is read-only or the record is in use, both saves return true and the host
    // hears the record as saved. The ready check is never called and nothing is written.
    EXPECT_TRUE(saver.SaveCurrentRecord([&] { return readyAsked = true; }));
    EXPECT_EQ(host.saved, true);
    EXPECT_TRUE(saver.SaveCurrentRecordUnattended());
  }
  EXPECT_FALSE(readyAsked);
  EXPECT_EQ(edit.RecordCount(), 0u);
}

TEST_F(RecordSaverTest, ARefusedReadyCheckLeavesTheRecordUnsaved) {
  E(kTitle).text = "typed";
  // A ready check that refuses makes the save return false, and the host hears the record as
  // unsaved.
  EXPECT_FALSE(saver.SaveCurrentRecord([] { return false; }));
  EXPECT_EQ(host.saved, false);
  EXPECT_EQ(edit.RecordCount(), 0u);
  EXPECT_TRUE(saver.SaveCurrentRecord([] { return true; }));
  EXPECT_EQ(edit.RecordCount(), 1u);
}

struct RetryCase {
  const char* name;
  int refusals;        // posts the engine refuses before it takes one
  MsgAnswer answer;    // to the question, if it comes
  bool asked;
  bool result;
  uint64_t records;
};

class SaveRetryTest : public RecordSaverTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(SaveRetryTest, RefusedPostsAreRetriedAHundredTimesThenTheUserDecides) {
  const RetryCase& c = GetParam();
  int posts = 0;
  // Each post up to c.refusals throws InUse. The saver retries up to kMaxSaveAttempts posts: with
  // 99 refusals the 100th post is taken, and with 1000 the limit ends the retries and the question
  // comes.
  edit.SetBeforePost([&](dbase::Table&) {
    if (posts++ < c.refusals) throw dbase::DatabaseError(dbase::ErrorReason::InUse, "locked");
  });
  E(kTitle).text = "Retried";
  msgs.answers = {c.answer};
  // Yes discards the new record and returns true; No returns false. Either way the table is back
  // in Browse with nothing appended.
  EXPECT_EQ(saver.SaveCurrentRecord(), c.result);
  EXPECT_EQ(host.saved, c.result);
  EXPECT_EQ(posts, std::min(c.refusals + 1, RecordSaver::kMaxSaveAttempts));
  EXPECT_EQ(msgs.Texts(), c.asked ? QStringList{kCouldNotUpdate} : QStringList{});
  edit.SetBeforePost({});
  EXPECT_EQ(edit.State(), dbase::EditState::Browse);  // nothing left pending
  EXPECT_EQ(edit.RecordCount(), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRetryTest,
    ::testing::Values(RetryCase{"TakenAtOnce", 0, MsgAnswer::Yes, false, true, 1},
                      RetryCase{"TakenOnTheLastTry", 99, MsgAnswer::Yes, false, true, 1},
                      RetryCase{"NeverTakenYesDiscards", 1000, MsgAnswer::Yes, true, true, 0},
                      RetryCase{"NeverTakenNoStays", 1000, MsgAnswer::No, true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordSaverTest, AnExistingRecordStaysHeldWhenTheUserWillNotDiscard) {
  StoreRecord("Old", "memo");
  edit.First();
  edit.Edit();
  host.newRecord = false;
  saver.LoadFields(edit);
  E(kTitle).text = "New";
  edit.SetBeforePost([](dbase::Table&) { throw dbase::DatabaseError(dbase::ErrorReason::InUse, "locked"); });
  // For an existing record, No leaves the table in Edit with the record held. After Cancel the
  // stored title is still "Old".
  msgs.answers = {MsgAnswer::No};
  EXPECT_FALSE(saver.SaveCurrentRecord());
  EXPECT_EQ(edit.State(), dbase::EditState::Edit);
  edit.SetBeforePost({});
  edit.Cancel();
  edit.First();
  EXPECT_EQ(Stored(kTitle), "Old");
}

TEST_F(RecordSaverTest, AMemoTheTableCannotHoldIsReportedOnceAndNotRetried) {
  edit.Close();
  // data.cpg is written next to the table before it is reopened, so the table cannot hold the memo
  // text below.
  ASSERT_TRUE(WriteAll(QDir(Dir()).filePath("data.cpg"), "1252"));
  edit.Open();
  int posts = 0;
  edit.SetBeforePost([&](dbase::Table&) { ++posts; });
  E(kTitle).text = "Title";
  E(kAddress).text = "www.example.org";
  E(kNotes).text = QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC");
  // The first answer closes the report, which names the record by its address and carries help
  // topic 62. The Yes that follows discards the record.
  msgs.answers = {MsgAnswer::Ok, MsgAnswer::Yes};
  EXPECT_TRUE(saver.SaveCurrentRecord());
  ASSERT_EQ(msgs.shown.size(), 2u);
  EXPECT_EQ(msgs.shown[0].text,
            "Corrupt Memo Field!!! You should delete record: www.example.org\n"
            "You may have to use Advanced/Maintenance/Repair Data File function.");
  EXPECT_EQ(msgs.shown[0].helpTopic, 62);
  EXPECT_EQ(msgs.shown[1].text, kCouldNotUpdate);
  // No post is ever attempted, so the failure is not retried.
  EXPECT_EQ(posts, 0);
  edit.SetBeforePost({});
  EXPECT_EQ(edit.RecordCount(), 0u);
}

TEST_F(RecordSaverTest, ASavedRecordMovingToAnotherLetterTellsTheHost) {
  // With the title as primary field, the record's letter comes from the first letter of its title,
  // "apple" giving 'A'.
  tables::Db().Index.Current().PrimaryField = kTitle + 1;
  StoreRecord("apple", "");
  edit.First();
  edit.Edit();
  host.newRecord = false;
  host.shownLetter = 'A';
  saver.LoadFields(edit);
  ASSERT_TRUE(saver.SaveCurrentRecord());  // same letter: nothing to tell
  EXPECT_TRUE(host.letterMoves.empty());

  E(kTitle).text = "banana";
  ASSERT_TRUE(saver.SaveCurrentRecord());
  EXPECT_EQ(host.letterMoves, (std::vector<std::pair<char, char>>{{'A', 'B'}}));

  // A new record counts from no letter; the copy buffer has none at all.
  host.newRecord = true;
  saver.ClearFields();
  E(kTitle).text = "cherry";
  ASSERT_TRUE(saver.SaveCurrentRecord());
  EXPECT_EQ(host.letterMoves.back(), std::make_pair('\0', 'C'));
  dbase::Table& buffer = tables::Db().CopyBuffer;
  buffer.First();
  ASSERT_TRUE(saver.SaveFields(buffer));
  EXPECT_EQ(host.letterMoves.size(), 2u);
  EXPECT_EQ(buffer.AsText(kTitle + 1), "cherry");
}

TEST_F(RecordSaverTest, AnUnattendedSaveAsksNothingAndLeavesAnUnfinishedValueAsStored) {
  StoreRecord("Stored", "");
  edit.First();
  edit.Edit();
  host.newRecord = false;
  saver.LoadFields(edit);
  E(kTitle).text = "Changed";
  E(kDate).date = QDate(2021, 2, 3);
  // The date editor refuses the unattended store, so the date stays empty while the title is
  // saved.
  E(kDate).refuseUnattended = true;
  EXPECT_TRUE(saver.SaveCurrentRecordUnattended());
  edit.First();
  EXPECT_EQ(Stored(kTitle), "Changed");
  EXPECT_EQ(Stored(kDate), "");

  // A save that cannot succeed: left as stored, no question, and the host
  // hears it as saved so that nothing tries again.
  edit.Edit();
  edit.SetBeforePost([](dbase::Table&) { throw dbase::DatabaseError(dbase::ErrorReason::InUse, "locked"); });
  E(kTitle).text = "Lost";
  host.saved.reset();
  // Every post throws, so the save returns false without a question. The host still hears it as
  // saved, the table returns to Browse, and the title stays "Changed".
  EXPECT_FALSE(saver.SaveCurrentRecordUnattended());
  EXPECT_EQ(host.saved, true);
  EXPECT_TRUE(msgs.shown.empty());
  edit.SetBeforePost({});
  EXPECT_EQ(edit.State(), dbase::EditState::Browse);
  edit.First();
  EXPECT_EQ(Stored(kTitle), "Changed");
}

}  // namespace
}  // namespace quillary::test
