// User accounts without a display: "users.lst" against hand-built
// fixtures, account numbers and checks, the login rules, the security
// check, the password change and the system option file's end rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "shell/options.h"
#include "shell/startup.h"
#include "shell/users.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary {
namespace {

using test::ReadAll;
using test::WriteAll;

// "users.lst" built from its layout alone.
class UserBytes {
 public:
  // A 0x01 byte starts the list. end() adds the 0x00 that closes it, while open() leaves it off,
  // as in a cut file.
  UserBytes() { b_.append('\x01'); }
  UserBytes& account(int number, const QByteArray& name, const QByteArray& id,
                     const QByteArray& pw, const QByteArray& dir, int status, int access) {
    // The number is written as two bytes, low byte first; for example, 256 becomes 00 01 and 257
    // becomes 01 01.
    b_.append(char(number & 0xFF));
    b_.append(char(number >> 8));
    // The name, ID, password and directory follow in that order. Each is a length byte, then its
    // bytes XORed with the ten-byte key, which restarts at each text and repeats every ten bytes,
    // so the 11th byte uses key[0] again.
    for (const QByteArray* t : {&name, &id, &pw, &dir}) {
      static const uint8_t key[10] = {0x06, 0x0B, 0x03, 0x12, 0x09, 0x0F, 0x01, 0x0D, 0x07, 0x0A};
      // The length is a single byte, so fixture texts must stay under 256 bytes.
      b_.append(char(t->size()));
      for (int i = 0; i < t->size(); ++i) b_.append(char(uint8_t((*t)[i]) ^ key[i % 10]));
    }
    // Status and then access end the record, one byte each.
    b_.append(char(status));
    b_.append(char(access));
    return *this;
  }
  QByteArray end() const { return b_ + QByteArray(1, '\0'); }
  QByteArray open() const { return b_; }

 private:
  QByteArray b_;
};

// This name has non-ASCII letters, so its length in bytes differs from its count of characters.
const QByteArray kZoe = QString::fromUtf8("Zoë Ångström").toUtf8();

// Numbers 256 and 257 have low bytes 0 and 1, and Cy's password holds a zero byte, so the reader
// must not take any of these zeros as an end.
UserBytes FourAccounts() {
  UserBytes u;
  u.account(1, "Ann", "ann", "pw1", "data0001", 0, 0)
      .account(256, "Bob", "bob", "", "data0256", 1, 1)
      .account(257, "Cy", "cy", QByteArray("a\0b", 3), "DATA0257", 0, 2)
      .account(3, kZoe, "zoe", "é", "data0003", 0, 0);
  return u;
}

class UsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test points a fresh option store at a temporary home with the public data directory
    // made.
    o.InitDirectories(home.path(), {});
    QDir().mkpath(o.PublicDataDir());
  }
  QString UsersFile() const { return home.path() + "/users.lst"; }
  // Accounts "ann" (1, read-write), "ro" (2, read only), "none" (3, no
  // access), "off" (4, not active) and "bad" (5, directory "../x").
  void WriteAccounts() {
    // The accounts use stored access 0, 1 and 2, and status 1 marks the inactive one.
    ASSERT_TRUE(WriteAll(UsersFile(), UserBytes()
                                          .account(1, "Ann", "ann", "pw1", "data0001", 0, 0)
                                          .account(2, "Ro", "ro", "pw2", "data0002", 0, 1)
                                          .account(3, "No", "none", "", "data0003", 0, 2)
                                          .account(4, "Off", "off", "pw4", "data0004", 1, 0)
                                          .account(5, "Bad", "bad", "pw5", "../x", 0, 0)
                                          .end()));
  }
  test::TempHome home;
  test::ScriptedMessages msgs;
  OptionStore o;
};

TEST_F(UsersTest, HandBuiltFileReadsBackAndWritesByteForByte) {
  // The fixture is read, checked field by field and written again; byte equality shows the writer
  // keeps the reader's layout.
  const QByteArray fixture = FourAccounts().end();
  TUserList list;
  ASSERT_EQ(ReadUsersFileBytes(fixture, list), UsersFileState::Read);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.At(0).number, 1);
  EXPECT_EQ(list.At(0).password, "pw1");
  EXPECT_EQ(list.At(1).number, 256);  // its zero low byte does not end the list
  EXPECT_EQ(list.At(1).name, "Bob");
  EXPECT_EQ(list.At(1).status, 1);
  EXPECT_EQ(list.At(1).access, 1);
  EXPECT_EQ(list.At(2).number, 257);
  EXPECT_EQ(list.At(2).password, QString::fromUtf8("a\0b", 3));  // not cut at the zero
  EXPECT_EQ(list.At(2).access, 2);
  EXPECT_EQ(list.At(3).name, QString::fromUtf8("Zoë Ångström"));
  EXPECT_EQ(list.At(3).password, QString::fromUtf8("é"));
  // Lookups by name and by ID are both case-sensitive.
  EXPECT_EQ(list.FindByName("Cy"), 2);
  EXPECT_EQ(list.FindByName("cy"), -1);
  EXPECT_EQ(list.FindByUserId("zoe"), 3);
  EXPECT_EQ(list.FindByUserId("Zoe"), -1);
  EXPECT_EQ(UsersFileBytes(list), fixture);

  // Through the file, found in the program directory when the data root has none.
  const QString root = home.path() + "/root";
  QDir().mkpath(root);
  o.DataRoot = root;
  // The data root has no users.lst, so LoadUsers takes the program directory's copy, while
  // SaveUsers writes into the data root.
  ASSERT_TRUE(WriteAll(o.ProgramDir + "/users.lst", fixture));
  TUserList loaded;
  EXPECT_EQ(LoadUsers(loaded, o), UsersFileState::Read);
  EXPECT_EQ(loaded.Count(), 4);
  ASSERT_TRUE(SaveUsers(loaded, o));
  EXPECT_EQ(ReadAll(root + "/users.lst"), fixture);
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(UsersTest, LongTextsAreCutOnACharacterBoundary) {
  TUserList list;
  // 200 characters of U+00E9 take 400 UTF-8 bytes, too many for a one-byte length. The writer
  // keeps 127 characters, because 128 would need 256 bytes and a cut at 255 would split a
  // character.
  ASSERT_TRUE(AddUser(list, QString(200, QChar(0x00E9)), "id", 0, 0, "pw"));
  TUserList back;
  ASSERT_EQ(ReadUsersFileBytes(UsersFileBytes(list), back), UsersFileState::Read);
  EXPECT_EQ(back.At(0).name, QString(127, QChar(0x00E9)));  // 254 bytes
}

TEST_F(UsersTest, ATruncatedFileGivesTheAccountsBeforeTheCut) {
  const QByteArray whole = FourAccounts().end();
  // Where each account ends in the file.
  std::vector<qsizetype> ends;
  {
    UserBytes u;
    // The byte offset after each account is found by writing the same accounts as FourAccounts,
    // one at a time, without the end byte.
    ends.push_back(u.account(1, "Ann", "ann", "pw1", "data0001", 0, 0).open().size());
    ends.push_back(u.account(256, "Bob", "bob", "", "data0256", 1, 1).open().size());
    ends.push_back(u.account(257, "Cy", "cy", QByteArray("a\0b", 3), "DATA0257", 0, 2).open().size());
    ends.push_back(u.account(3, kZoe, "zoe", "é", "data0003", 0, 0).open().size());
  }
  // Every cut from 0 to one byte short of the whole file gives exactly the accounts that end at or
  // before the cut.
  for (qsizetype cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    TUserList list;
    const UsersFileState state = ReadUsersFileBytes(whole.left(cut), list);
    int whole_accounts = 0;
    for (qsizetype e : ends) whole_accounts += e <= cut ? 1 : 0;
    EXPECT_EQ(list.Count(), whole_accounts);
    // A cut just after the zero low byte of 256 looks like a whole list.
    if (cut != ends[0] + 1) {
      EXPECT_EQ(state, UsersFileState::Damaged);
    }
  }
}

TEST_F(UsersTest, GarbageGivesTheAccountsBeforeIt) {
  UserBytes one;
  one.account(1, "Ann", "ann", "pw1", "data0001", 0, 0);
  // Each case must read as Damaged and keep the accounts before the bad part. 0x2710 is 10000, one
  // above the highest number 9999. mid(1) drops the second writer's leading 0x01, so its record
  // directly follows the first.
  struct Case {
    const char* what;
    QByteArray data;
    int accounts;
  } cases[] = {
      {"not a list", QByteArray("PK\x03\x04garbage", 11), 0},
      {"empty", QByteArray(), 0},
      {"garbage after one", one.open() + QByteArray(40, '\xFF'), 1},
      {"number out of range", one.open() + UserBytes().account(0x2710, "X", "x", "", "d", 0, 0).open().mid(1), 1},
      {"bytes after the end", one.end() + "zz", 1},
      {"bad status", one.open() + UserBytes().account(2, "X", "x", "", "data0002", 7, 0).end().mid(1), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TUserList list;
    EXPECT_EQ(ReadUsersFileBytes(c.data, list), UsersFileState::Damaged);
    EXPECT_EQ(list.Count(), c.accounts);
  }
  // A 0x07 stands where the next record or the end byte should be. LoadUsers returns Damaged,
  // records that state in the list, and keeps the one account.
  ASSERT_TRUE(WriteAll(UsersFile(), one.open() + "\x07"));
  TUserList list;
  EXPECT_EQ(LoadUsers(list, o), UsersFileState::Damaged);
  EXPECT_EQ(list.state, UsersFileState::Damaged);
  EXPECT_EQ(list.Count(), 1);
  QFile::remove(UsersFile());
  // Without a file the state is Missing, and the list left from before is cleared.
  EXPECT_EQ(LoadUsers(list, o), UsersFileState::Missing);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(UsersTest, NewFilesAreTheOwnersAloneAndRewritingKeepsTheMode) {
  // Only the nine owner, group and other bits are compared, since Qt also reports the current
  // user's rights in separate flags.
  const auto kOwner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  const auto kMask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                     QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  TUserList list;
  ASSERT_TRUE(AddUser(list, "Ann", "ann", 0, 0, ""));
  ASSERT_TRUE(SaveUsers(list, o));
  ASSERT_TRUE(o.SaveSystemOptions());
  // A new file can be read and written by its owner only.
  EXPECT_EQ(QFile::permissions(UsersFile()) & kMask, kOwner);
  EXPECT_EQ(QFile::permissions(home.path() + "/options.dat") & kMask, kOwner);

  const auto kGroup = kOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
  // After the files are widened to group access, rewriting keeps the group bits instead of
  // resetting them.
  ASSERT_TRUE(QFile::setPermissions(UsersFile(), kGroup));
  ASSERT_TRUE(QFile::setPermissions(home.path() + "/options.dat", kGroup));
  ASSERT_TRUE(AddUser(list, "Bob", "bob", 0, 0, ""));
  ASSERT_TRUE(SaveUsers(list, o));
  // UserCount is changed so that this run has an option to write.
  o.UserCount = 1;
  ASSERT_TRUE(o.SaveSystemOptions());
  EXPECT_EQ(QFile::permissions(UsersFile()) & kMask, kGroup);
  EXPECT_EQ(QFile::permissions(home.path() + "/options.dat") & kMask, kGroup);
}

TEST_F(UsersTest, AFailedSaveKeepsWhatIsThereAndSaysSo) {
  // A directory in the file's place makes the write fail even for root.
  ASSERT_TRUE(QDir().mkpath(UsersFile() + "/keep"));
  TUserList list;
  ASSERT_TRUE(AddUser(list, "Ann", "ann", 0, 0, ""));
  EXPECT_FALSE(SaveUsers(list, o));
  // The directory in the way survives, and one error message names the full path.
  EXPECT_TRUE(QFileInfo(UsersFile() + "/keep").isDir());
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
  EXPECT_EQ(msgs.shown[0].text, "Could not save the user accounts to \"" + UsersFile() +
                                    "\"! The accounts stored before are kept.");
}

TEST_F(UsersTest, NumbersAreTheLowestFreeSkippingZeroLowBytes) {
  TUserList list;
  // Three users get numbers 1 to 3; deleting index 1 frees number 2, which the next AddUser takes.
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(AddUser(list, QString("U%1").arg(i), QString("u%1").arg(i), 0, 0, ""));
  DeleteUser(list, 1);
  ASSERT_TRUE(AddUser(list, "New", "new", 1, 1, "p"));
  EXPECT_EQ(list.At(2).number, 2);
  EXPECT_EQ(list.At(2).dataDir, "data0002");
  EXPECT_FALSE(AddUser(list, "New", "other", 0, 0, ""));  // the name exists

  TUserList seq;
  // With 1 to 255 taken, 256 is skipped because its low byte is zero, so the next free number is
  // 257.
  for (int n = 1; n <= 255; ++n) {
    auto u = std::make_unique<TUserRec>();
    u->number = n;
    seq.Append(std::move(u));
  }
  EXPECT_EQ(NextUserNumber(seq), 257);
  // Taking every number up to kMaxUserNumber except multiples of 256 leaves none free, so
  // NextUserNumber returns 0 and AddUser fails.
  for (int n = 257; n <= kMaxUserNumber; ++n) {
    if ((n & 0xFF) == 0) continue;
    auto u = std::make_unique<TUserRec>();
    u->number = n;
    u->name = QString::number(n);
    seq.Append(std::move(u));
  }
  EXPECT_EQ(NextUserNumber(seq), 0);
  EXPECT_FALSE(AddUser(seq, "one more", "more", 0, 0, ""));
  EXPECT_EQ(AccountProblem(seq, -1, "one more", "more", ""),
            "No more user accounts can be added: every number up to 9999 is taken!");
}

TEST_F(UsersTest, AccountChecks) {
  TUserList list;
  ASSERT_TRUE(AddUser(list, "Ann", "ann", 0, 0, ""));
  ASSERT_TRUE(AddUser(list, "Bob", "bob", 0, 0, ""));
  struct Case {
    // An index of -1 checks a new account; 0 or 1 checks an edit of that entry, which may keep its
    // own name and ID.
    int index;
    QString name, id, pw, problem;
  } cases[] = {
      {-1, "Cy", "cy", "", ""},
      {-1, "Ann", "cy", "", "A user named \"Ann\" already exists!"},
      {-1, "Cy", "bob", "", "The user ID \"bob\" is already in use!"},
      {-1, "Cy", "Supervisor", "", "The user ID \"Supervisor\" is already in use!"},
      {0, "Ann", "ann", "new", ""},  // editing keeps its own name and ID
      {0, "Bob", "ann", "", "A user named \"Bob\" already exists!"},
      {1, "Bob", "ann", "", "The user ID \"ann\" is already in use!"},
      {-1, "C\ty", "cy", "", "A name, user ID or password cannot contain control characters!"},
      {-1, "Cy", "cy", QString("p\nw"), "A name, user ID or password cannot contain control characters!"},
  };
  // "Supervisor" is refused as an ID although no account has it, and a tab or newline in any field
  // is refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString() + "/" + c.id.toStdString());
    EXPECT_EQ(AccountProblem(list, c.index, c.name, c.id, c.pw), c.problem);
  }
}

// ---- login

TEST_F(UsersTest, LoginCases) {
  WriteAccounts();
  const QString pub = home.path() + "/DATA";
  // dir is the expected last part of CurrentDbDir, compared without regard to case, and its parent
  // must be the home.
  struct Case {
    int userCount, passwordMode, publicAccess;
    QString id, pw;
    LoginOutcome outcome;
    int access;
    QString dir;  // below the home
    bool supervisor;
  } cases[] = {
      // Supervisor
      {1, 0, 0, "Supervisor", "sup", LoginOutcome::Accepted, 1, "DATA", true},
      {1, 0, 0, "Supervisor", "SUP", LoginOutcome::Refused, 1, "DATA", false},
      {1, 0, 0, "supervisor", "sup", LoginOutcome::Refused, 1, "DATA", false},
      {1, 1, 0, "Supervisor", "", LoginOutcome::Accepted, 1, "DATA", true},
      {0, 0, 0, "", "sup", LoginOutcome::Accepted, 1, "DATA", true},  // one user: ID preset
      {0, 0, 0, "", "x", LoginOutcome::Refused, 1, "DATA", false},
      // other users, password checked
      {1, 0, 0, "ann", "pw1", LoginOutcome::Accepted, 1, "data0001", false},
      {1, 0, 0, "ann", "pw2", LoginOutcome::Refused, 1, "DATA", false},
      {1, 0, 0, "Ann", "pw1", LoginOutcome::Refused, 1, "DATA", false},
      {1, 0, 0, "nobody", "", LoginOutcome::Refused, 1, "DATA", false},
      {1, 0, 0, "ro", "pw2", LoginOutcome::Accepted, 2, "data0002", false},
      {1, 0, 0, "none", "", LoginOutcome::Accepted, 3, "data0003", false},
      {1, 0, 0, "off", "pw4", LoginOutcome::NotActive, 1, "data0004", false},
      {1, 0, 0, "off", "bad", LoginOutcome::Refused, 1, "DATA", false},
      // PasswordMode 1: any known user ID, no password
      {1, 1, 0, "ann", "", LoginOutcome::Accepted, 1, "data0001", false},
      {1, 1, 0, "ro", "whatever", LoginOutcome::Accepted, 2, "data0002", false},
      {1, 1, 0, "nobody", "", LoginOutcome::Refused, 1, "DATA", false},
      // PublicAccess overrides every account
      {1, 0, 2, "ann", "pw1", LoginOutcome::Accepted, 2, "data0001", false},
      {1, 0, 2, "none", "", LoginOutcome::Accepted, 2, "data0003", false},
      {1, 0, 3, "ro", "pw2", LoginOutcome::Accepted, 3, "data0002", false},
      {1, 0, 1, "none", "", LoginOutcome::Accepted, 1, "data0003", false},
      // a directory that is not the account's own
      {1, 0, 0, "bad", "pw5", LoginOutcome::Refused, 1, "DATA", false},
  };
  QDir().mkpath(home.path() + "/data0001");
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1/%2/%3 %4:%5").arg(c.userCount).arg(c.passwordMode).arg(c.publicAccess)
                     .arg(c.id, c.pw).toStdString());
    // AccessLevel 7 and the opposite SupervisorLoggedIn are set before each call, to show that
    // Login sets both on every outcome. A refusal gives level 1 and DATA.
    o.UserCount = c.userCount;
    o.PasswordMode = c.passwordMode;
    o.PublicAccess = c.publicAccess;
    o.SupervisorPassword = "sup";
    o.SupervisorLoggedIn = !c.supervisor;
    o.AccessLevel = 7;
    msgs.shown.clear();
    msgs.logins.push_back(LoginTexts{c.id, c.pw});
    // Stored access 0, 1 and 2 come out as levels 1, 2 and 3. A nonzero PublicAccess sets the
    // level directly instead, so 2 gives 2 even for stored access 2.
    EXPECT_EQ(Login(o), c.outcome);
    EXPECT_EQ(o.AccessLevel, c.access);
    EXPECT_EQ(QDir(o.CurrentDbDir).dirName().toLower(), c.dir.toLower());
    EXPECT_EQ(QFileInfo(o.CurrentDbDir).absolutePath(), home.path());
    EXPECT_EQ(o.SupervisorLoggedIn, c.supervisor);
    if (c.outcome == LoginOutcome::Accepted && !c.supervisor) {
      EXPECT_EQ(o.CurrentUserId, c.id);
    }
    // The fields shown follow the user count and the password mode.
    const LoginPrompt& p = msgs.loginPrompts.back();
    EXPECT_EQ(p.caption, "Login");
    EXPECT_EQ(p.userIdShown, c.userCount == 1);
    EXPECT_EQ(p.focusOnUserId, c.userCount == 1);
    EXPECT_EQ(p.passwordShown, c.userCount == 0 || c.passwordMode != 1);
    EXPECT_EQ(p.userId, c.userCount == 0 ? "Supervisor" : "");
    // Only the account whose directory is "../x" produces a message.
    if (c.id == "bad")
      EXPECT_EQ(msgs.Texts(), QStringList{"The data directory recorded for this account is not its "
                                          "own. Please, contact the System Supervisor."});
    else
      EXPECT_TRUE(msgs.shown.empty());
  }
  (void)pub;
  // Cancel refuses.
  o.PasswordMode = 0;
  EXPECT_EQ(Login(o), LoginOutcome::Refused);
}

TEST_F(UsersTest, ADamagedAccountFileNeverBlocksTheSupervisorAndSaysWhyOthersAreRefused) {
  // Two stray 0x05 bytes follow Ann's record, so the file is damaged but Ann is still read.
  ASSERT_TRUE(WriteAll(UsersFile(), UserBytes().account(1, "Ann", "ann", "pw1", "data0001", 0, 0).open() + "\x05\x05"));
  o.UserCount = 1;
  o.PasswordMode = 0;
  o.SupervisorPassword = "sup";
  msgs.logins.push_back(LoginTexts{"Supervisor", "sup"});
  // The supervisor and ann are accepted silently; only the unknown ID gets the message about the
  // damaged file.
  EXPECT_EQ(Login(o), LoginOutcome::Accepted);
  msgs.logins.push_back(LoginTexts{"ann", "pw1"});
  EXPECT_EQ(Login(o), LoginOutcome::Accepted);
  EXPECT_TRUE(msgs.shown.empty());
  msgs.logins.push_back(LoginTexts{"bob", "pw"});
  EXPECT_EQ(Login(o), LoginOutcome::Refused);
  EXPECT_EQ(msgs.Texts(),
            QStringList{"The user account file \"users.lst\" is damaged: only the accounts stored "
                        "before the damage could be read. Please, contact the System Supervisor."});
}

TEST_F(UsersTest, StartupLoginMessagesAndTheUsersDirectory) {
  WriteAccounts();
  o.UserCount = 1;
  o.PasswordMode = 0;
  msgs.logins.push_back(LoginTexts{"nobody", ""});
  EXPECT_FALSE(StartupLogin(o));
  msgs.logins.push_back(LoginTexts{"off", "pw4"});
  EXPECT_FALSE(StartupLogin(o));
  EXPECT_FALSE(StartupLogin(o));  // cancelled
  EXPECT_FALSE(StartupLogin(o, [] { return true; }));  // ended from outside: nothing to read
  // Four refusals give three messages; the call ended from outside shows none, and each message
  // shown is an error.
  EXPECT_EQ(msgs.Texts(), (QStringList{"Incorrect Login!",
                                       "Your acount has been disactivated! Please, contact the System Supervisor.",
                                       "Incorrect Login!"}));
  for (const auto& m : msgs.shown) EXPECT_EQ(m.kind, MsgKind::Error);
  // The inactive account's directory is not created.
  EXPECT_FALSE(QFileInfo::exists(home.path() + "/data0004"));

  msgs.shown.clear();
  msgs.logins.push_back(LoginTexts{"ro", "pw2"});
  EXPECT_TRUE(StartupLogin(o));
  // A successful login makes the account's directory together with BACKUP.
  EXPECT_TRUE(QFileInfo(home.path() + "/data0002/BACKUP").isDir());
  EXPECT_TRUE(msgs.shown.empty());

  // A directory that cannot be made.
  ASSERT_TRUE(WriteAll(home.path() + "/data0001", "a file in the way"));
  msgs.logins.push_back(LoginTexts{"ann", "pw1"});
  // The login still succeeds when its directory cannot be made, and it warns instead.
  EXPECT_TRUE(StartupLogin(o));
  EXPECT_EQ(msgs.Texts(), QStringList{"Could not create data directory!"});
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
}

TEST_F(UsersTest, SecurityCheckLeavesTheLoginStateAsItWas) {
  WriteAccounts();
  o.UserCount = 1;
  o.PasswordMode = 0;
  o.SupervisorPassword = "sup";
  o.SupervisorLoggedIn = false;
  o.CurrentUserId = "ro";
  o.CurrentDbDir = home.path() + "/data0002";
  o.AccessLevel = 2;
  struct Case {
    std::optional<LoginTexts> typed;
    bool passes;
  } cases[] = {
      {LoginTexts{"Supervisor", "sup"}, true},
      {LoginTexts{"ann", "pw1"}, true},
      {LoginTexts{"ann", "nope"}, false},
      {LoginTexts{"off", "pw4"}, false},
      {std::nullopt, false},
  };
  // A check passes with the supervisor password or an active account's own password, and it never
  // changes who is logged in.
  for (const Case& c : cases) {
    msgs.logins.push_back(c.typed);
    EXPECT_EQ(SecurityCheck(o), c.passes);
    EXPECT_EQ(msgs.loginPrompts.back().caption, "Security Check");
    EXPECT_FALSE(o.SupervisorLoggedIn);
    EXPECT_EQ(o.CurrentUserId, "ro");
    EXPECT_EQ(o.CurrentDbDir, home.path() + "/data0002");
    EXPECT_EQ(o.AccessLevel, 2);
  }
  // Each of the five cases asked exactly once.
  EXPECT_EQ(msgs.loginPrompts.size(), 5u);
  // No dialog when no password is needed.
  o.PasswordMode = 1;
  EXPECT_TRUE(SecurityCheck(o));
  o.PasswordMode = 0;
  o.SupervisorPassword.clear();
  // An empty supervisor password also passes, again without a prompt, as the unchanged count
  // shows.
  EXPECT_TRUE(SecurityCheck(o));
  EXPECT_EQ(msgs.loginPrompts.size(), 5u);
}

// ---- password change

class PasswordTest : public UsersTest {
 protected:
  // The returned asker records each label and gives the next scripted answer, or nullopt once they
  // run out. It is mutable so that i advances between calls.
  PasswordAsk Answers(std::vector<std::optional<QString>> answers) {
    return [this, answers = std::move(answers), i = size_t(0)](const QString& label) mutable
           -> std::optional<QString> {
      labels << label;
      return i < answers.size() ? answers[i++] : std::nullopt;
    };
  }
  QStringList labels;
};

TEST_F(PasswordTest, SupervisorsPasswordIsWrittenAtOnce) {
  o.SupervisorPassword = "old";
  o.PasswordMode = 0;
  ChangePassword(o, Answers({"old", "new", "new"}));
  EXPECT_EQ(labels, (QStringList{"Enter Your Old Password:", "Enter New Password:", "Reenter New Password:"}));
  EXPECT_EQ(msgs.Texts(), QStringList{"New Password accepted!"});
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Information);
  OptionStore read;
  read.InitDirectories(home.path(), {});
  // A fresh store reads the new password from disk, so it was saved at once and not only in
  // memory.
  ASSERT_TRUE(read.LoadSystemOptions());
  EXPECT_EQ(read.SupervisorPassword, "new");
}

TEST_F(PasswordTest, Cases) {
  struct Case {
    const char* what;
    QString current;
    std::vector<std::optional<QString>> typed;
    QStringList labels, messages;
    QString after;
  } cases[] = {
      {"no old password asked without one", "", {"n", "n"},
       {"Enter New Password:", "Reenter New Password:"}, {"New Password accepted!"}, "n"},
      {"wrong old", "old", {"OLD"}, {"Enter Your Old Password:"}, {"Wrong Password!"}, "old"},
      {"different", "old", {"old", "a", "b"},
       {"Enter Your Old Password:", "Enter New Password:", "Reenter New Password:"},
       {"Reentered Password is different!"}, "old"},
      {"cancel old", "old", {std::nullopt}, {"Enter Your Old Password:"}, {}, "old"},
      {"cancel new", "old", {"old", std::nullopt}, {"Enter Your Old Password:", "Enter New Password:"}, {}, "old"},
      {"cancel again", "old", {"old", "x", std::nullopt},
       {"Enter Your Old Password:", "Enter New Password:", "Reenter New Password:"}, {}, "old"},
      {"control characters", "", {"a\tb", "a\tb"}, {"Enter New Password:", "Reenter New Password:"},
       {"A password cannot contain control characters!"}, ""},
  };
  // Each case runs for the supervisor and for ann. The changed password lands in the options for
  // the supervisor and in users.lst for ann, and Bob's never changes.
  for (bool supervisor : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (supervisor ? " (Supervisor)" : " (user)"));
      TUserList list;
      // Ann's stored password equals the supervisor's, so both runs start from the same current
      // password.
      ASSERT_TRUE(AddUser(list, "Ann", "ann", 0, 0, c.current));
      ASSERT_TRUE(AddUser(list, "Bob", "bob", 0, 0, "bobs"));
      ASSERT_TRUE(SaveUsers(list, o));
      o.SupervisorLoggedIn = supervisor;
      o.CurrentUserId = supervisor ? "Supervisor" : "ann";
      o.SupervisorPassword = c.current;
      o.PasswordMode = 0;
      msgs.shown.clear();
      labels.clear();
      ChangePassword(o, Answers(c.typed));
      EXPECT_EQ(labels, c.labels);
      EXPECT_EQ(msgs.Texts(), c.messages);
      TUserList back;
      LoadUsers(back, o);
      if (supervisor) {
        EXPECT_EQ(o.SupervisorPassword, c.after);
        EXPECT_EQ(back.At(0).password, c.current);
      } else {
        EXPECT_EQ(o.SupervisorPassword, c.current);
        EXPECT_EQ(back.At(0).password, c.after);
      }
      EXPECT_EQ(back.At(1).password, "bobs");
    }
  }
}

TEST_F(PasswordTest, ThePasswordSystemQuestionUnderPasswordMode1) {
  for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    o.PasswordMode = 1;
    o.SupervisorPassword.clear();
    msgs.shown.clear();
    // Ok answers the acceptance message and the second answer decides the question. Yes sets mode
    // 0, No keeps 1, and the file matches in either case.
    msgs.answers = {MsgAnswer::Ok, answer};
    ChangePassword(o, Answers({"p", "p"}));
    ASSERT_EQ(msgs.shown.size(), 2u);
    EXPECT_EQ(msgs.shown[1].text, "Do you want to activate the Password System next time you start the program?");
    EXPECT_EQ(msgs.shown[1].buttons, MsgButtons::YesNo);
    EXPECT_EQ(o.PasswordMode, answer == MsgAnswer::Yes ? 0 : 1);
    OptionStore read;
    read.InitDirectories(home.path(), {});
    ASSERT_TRUE(read.LoadSystemOptions());
    EXPECT_EQ(read.PasswordMode, o.PasswordMode);
  }
}

TEST_F(PasswordTest, ADamagedAccountFileIsNotRewrittenByAPasswordChange) {
  // One stray byte follows Ann's record. The change stops before asking anything, and the file
  // keeps its exact bytes.
  const QByteArray damaged = UserBytes().account(1, "Ann", "ann", "pw1", "data0001", 0, 0).open() + "\x05";
  ASSERT_TRUE(WriteAll(UsersFile(), damaged));
  o.SupervisorLoggedIn = false;
  o.CurrentUserId = "ann";
  ChangePassword(o, Answers({"pw1", "n", "n"}));
  EXPECT_TRUE(labels.isEmpty());
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_TRUE(msgs.shown[0].text.contains("damaged"));
  EXPECT_EQ(ReadAll(UsersFile()), damaged);
}

// Two copies read the same system option file; the one ending later did not
// change it and must not put the old password back.
TEST_F(PasswordTest, ASecondCopyEndingLaterKeepsTheNewPassword) {
  o.SupervisorPassword = "old";
  o.PasswordMode = 0;
  ASSERT_TRUE(o.SaveSystemOptions());
  // Both stores load the file before either of them ends.
  OptionStore first, second;
  for (OptionStore* s : {&first, &second}) {
    s->InitDirectories(home.path(), {});
    ASSERT_TRUE(s->LoadSystemOptions());
  }
  ChangePassword(first, Answers({"old", "new", "new"}));
  ASSERT_TRUE(first.SaveSystemOptions());   // its end
  // The second store changed nothing, so its save leaves the first store's "new" in place.
  ASSERT_TRUE(second.SaveSystemOptions());  // the later end
  OptionStore read;
  read.InitDirectories(home.path(), {});
  ASSERT_TRUE(read.LoadSystemOptions());
  EXPECT_EQ(read.SupervisorPassword, "new");
  // A run that changed an option still writes it.
  second.PublicAccess = 2;
  ASSERT_TRUE(second.SaveSystemOptions());
  ASSERT_TRUE(read.LoadSystemOptions());
  EXPECT_EQ(read.PublicAccess, 2);
}

}  // namespace
}  // namespace quillary
