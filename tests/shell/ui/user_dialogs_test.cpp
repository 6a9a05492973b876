// The account dialogs by clicks: the login dialog's fields, "User Accounts"
// with "User Account" (new, edit, delete with its checks), the typed "YES"
// of the real message seam.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "platform/dbase/table.h"
#include "shell/options.h"
#include "shell/ui/qt_messages.h"
#include "shell/ui/user_dialogs.h"
#include "shell/users.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary {
namespace {

using test::ReadAll;
using test::WriteAll;

// Every entry below root, hidden ones included, maps to its bytes or to "<dir>". Two snapshots are
// equal only if nothing was added, removed or changed.
std::map<QString, QByteArray> Snapshot(const QString& root) {
  std::map<QString, QByteArray> out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[path] = QFileInfo(path).isDir() ? QByteArray("<dir>") : ReadAll(path);
  }
  return out;
}

class UserDialogsTest : public ::testing::Test {
 protected:
  // Each test starts from reset options pointed at a fresh temporary home, with the public data
  // directory already made.
  void SetUp() override {
    Opt().Reset();
    Opt().InitDirectories(home.path(), {});
    QDir().mkpath(Opt().PublicDataDir());
  }
  // Accounts 1, 2 and 3 with their directories.
  void ThreeAccounts() {
    // AddUser hands out the lowest free number, so the three accounts get 1, 2 and 3 in this
    // order. Each one's directory gets an options file and a BACKUP file, and deletion must either
    // remove or keep them.
    TUserList users;
    for (const char* n : {"Carol", "alice", "Bob"})
      ASSERT_TRUE(AddUser(users, n, QString(n).toLower(), 0, 0, "pw"));
    ASSERT_TRUE(SaveUsers(users, Opt()));
    for (int i = 0; i < 3; ++i) {
      QDir().mkpath(home.path() + "/" + UserDirName(i + 1) + "/BACKUP");
      WriteAll(home.path() + "/" + UserDirName(i + 1) + "/options.dat", "x");
      WriteAll(home.path() + "/" + UserDirName(i + 1) + "/BACKUP/data.dbf", "y");
    }
  }
  // The names are returned in display order; the tests expect them sorted without regard to case.
  QStringList Names(TUserAccountsDlg& d) {
    QStringList out;
    for (int i = 0; i < d.User_Lst()->count(); ++i) out << d.User_Lst()->item(i)->text();
    return out;
  }
  // Selection fails the test unless exactly one item carries this exact name.
  void Select(TUserAccountsDlg& d, const QString& name) {
    auto found = d.User_Lst()->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    d.User_Lst()->setCurrentItem(found[0]);
  }
  // This reads the account file back from disk, so the checks see what was saved rather than the
  // dialog's memory.
  TUserList Stored() {
    TUserList l;
    LoadUsers(l, Opt());
    return l;
  }
  test::TempHome home;
  test::ScriptedMessages msgs;
};

TEST_F(UserDialogsTest, LoginFieldsFollowThePrompt) {
  struct Case {
    LoginPrompt prompt;
    bool idShown, pwShown;
    bool focusId;
  } cases[] = {
      {{"Login", true, true, true, ""}, true, true, true},
      {{"Login", true, false, true, ""}, true, false, true},
      {{"Security Check", false, true, false, "Supervisor"}, false, true, false},
  };
  for (const Case& c : cases) {
    TLoginDlg dlg(c.prompt);
    // Visibility is checked only after show, since isVisible is false for every widget of a hidden
    // dialog.
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), c.prompt.caption);
    EXPECT_EQ(dlg.UserID_Ed()->isVisible(), c.idShown);
    EXPECT_EQ(dlg.UserID_Lbl()->isVisible(), c.idShown);
    EXPECT_EQ(dlg.Password_Ed()->isVisible(), c.pwShown);
    EXPECT_EQ(dlg.Password_Lbl()->isVisible(), c.pwShown);
    EXPECT_EQ(dlg.focusWidget(), c.focusId ? dlg.UserID_Ed() : dlg.Password_Ed());
    EXPECT_EQ(dlg.UserID_Ed()->maxLength(), 10);
    EXPECT_EQ(dlg.Password_Ed()->maxLength(), 20);
    EXPECT_EQ(dlg.Password_Ed()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.OKBtn()->text(), "&OK");
    EXPECT_EQ(dlg.CancelBtn()->text(), "&Cancel");
    EXPECT_EQ(dlg.Texts().userId, c.prompt.userId);
  }
}

TEST_F(UserDialogsTest, LoginTypedAndOkOrEscape) {
  // The real Qt message seam is used here instead of the scripted one, so LoginQuery runs the
  // modal login dialog itself.
  QtMessages real;
  ScopedMessages use(real);
  // A zero-delay timer fires inside the modal loop that LoginQuery starts; without it LoginQuery
  // would block with nobody to type.
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TLoginDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    QTest::keyClicks(d->UserID_Ed(), "ann");
    QTest::keyClicks(d->Password_Ed(), "pw1");
    QTest::mouseClick(d->OKBtn(), Qt::LeftButton);
  });
  auto typed = Msg().LoginQuery(LoginPrompt{});
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->userId, "ann");
  EXPECT_EQ(typed->password, "pw1");
  QTimer::singleShot(0, [] {
    auto* d = qobject_cast<TLoginDlg*>(QApplication::activeModalWidget());
    ASSERT_TRUE(d);
    QTest::keyClicks(d->UserID_Ed(), "ann");
    // Escape rejects the dialog even after typing, and LoginQuery then returns an empty result.
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(Msg().LoginQuery(LoginPrompt{}));
}

TEST_F(UserDialogsTest, NewAccountsTakeTheLowestFreeNumberAfterADeletion) {
  ThreeAccounts();
  TUserAccountsDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "User Accounts");
  EXPECT_EQ(Names(dlg), (QStringList{"alice", "Bob", "Carol"}));
  Select(dlg, "alice");  // account 2
  // The single deletion is given a Yes to its question and a correct typed confirmation.
  msgs.answers.push_back(MsgAnswer::Yes);
  msgs.typed.push_back(true);
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].text, "Delete Selected User and his Data?");
  EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
  // The typed confirmation is recorded as its title and its label joined by "|".
  EXPECT_EQ(msgs.prompts, std::vector<QString>{"Confirm User Deletion|Type in YES:"});
  EXPECT_EQ(Names(dlg), (QStringList{"Bob", "Carol"}));
  EXPECT_FALSE(QFileInfo::exists(home.path() + "/data0002"));

  // "&New": directory hidden, "Active" and "Read and Write" preselected.
  dlg.runAccountDialog = [](TUserAccountDlg& a) {
    EXPECT_EQ(a.windowTitle(), "User Account");
    EXPECT_TRUE(a.DataDir_Ed()->isHidden());
    EXPECT_TRUE(a.AccessBtn(0)->isChecked());
    EXPECT_TRUE(a.StatusBtn(0)->isChecked());
    EXPECT_EQ(a.Name_Ed()->maxLength(), 40);
    EXPECT_EQ(a.UserID_Ed()->maxLength(), 10);
    EXPECT_EQ(a.Password_Ed()->maxLength(), 20);
    a.show();
    // OK keeps the dialog open with no name, and again with a name but no ID; it closes only once
    // both are filled.
    QTest::mouseClick(a.OKBtn(), Qt::LeftButton);  // empty: stays open
    EXPECT_TRUE(a.isVisible());
    QTest::keyClicks(a.Name_Ed(), "Dora");
    QTest::mouseClick(a.OKBtn(), Qt::LeftButton);
    EXPECT_TRUE(a.isVisible());
    QTest::keyClicks(a.UserID_Ed(), "dora");
    QTest::keyClicks(a.Password_Ed(), "secret");
    a.AccessBtn(1)->click();
    QTest::mouseClick(a.OKBtn(), Qt::LeftButton);
    return a.result();
  };
  // The new account takes number 2, freed by the deletion, and its directory is made again with
  // BACKUP.
  QTest::mouseClick(dlg.NewBtn(), Qt::LeftButton);
  EXPECT_EQ(Names(dlg), (QStringList{"Bob", "Carol", "Dora"}));
  EXPECT_TRUE(QFileInfo(home.path() + "/data0002/BACKUP").isDir());
  QTest::mouseClick(dlg.CloseBtn(), Qt::LeftButton);
  TUserList stored = Stored();
  const int dora = stored.FindByName("Dora");
  ASSERT_GE(dora, 0);
  EXPECT_EQ(stored.At(dora).number, 2);
  EXPECT_EQ(stored.At(dora).dataDir, "data0002");
  EXPECT_EQ(stored.At(dora).access, 1);
  EXPECT_EQ(stored.At(dora).password, "secret");
  // Only the deletion's question was shown; creating the account added no message.
  EXPECT_EQ(msgs.shown.size(), 1u);
}

TEST_F(UserDialogsTest, EditingTakesOverEveryFieldAndRefusesTakenNamesAndIds) {
  ThreeAccounts();
  TUserList before = Stored();
  // A 20-character password, the most the field takes, must come back unchanged through the edit
  // dialog.
  before.At(0).password = QString(20, 'p');  // a password its user set
  ASSERT_TRUE(SaveUsers(before, Opt()));
  TUserAccountsDlg dlg;
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  Select(dlg, "Carol");
  // The first OK fails on a taken name and the second on the ID "Supervisor", which counts as
  // taken. The dialog stays open until the ID is a free one.
  dlg.runAccountDialog = [this](TUserAccountDlg& a) {
    EXPECT_EQ(a.DataDir_Ed()->text(), "data0001");
    EXPECT_TRUE(a.DataDir_Ed()->isReadOnly());
    EXPECT_EQ(a.Password_Ed()->text(), QString(20, 'p'));
    a.show();
    a.Name_Ed()->setText("Bob");
    QTest::mouseClick(a.OKBtn(), Qt::LeftButton);
    a.Name_Ed()->setText("Caroline");
    a.UserID_Ed()->setText("Supervisor");
    QTest::mouseClick(a.OKBtn(), Qt::LeftButton);
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(msgs.Texts(), (QStringList{"A user named \"Bob\" already exists!",
                                         "The user ID \"Supervisor\" is already in use!"}));
    a.UserID_Ed()->setText("caro");
    a.StatusBtn(1)->click();
    a.AccessBtn(2)->click();
    QTest::mouseClick(a.OKBtn(), Qt::LeftButton);
    return a.result();
  };
  // A click first selects the item under the point, then a double click on the same point opens
  // the account dialog for it.
  const QPoint at = dlg.User_Lst()->visualItemRect(dlg.User_Lst()->currentItem()).center();
  QTest::mouseClick(dlg.User_Lst()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(dlg.User_Lst()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Names(dlg), (QStringList{"alice", "Bob", "Caroline"}));
  dlg.reject();  // closed any way, the list is saved
  TUserList stored = Stored();
  // The edit changes ID, status and access, but keeps the account's number and its password.
  const TUserRec& u = stored.At(stored.FindByName("Caroline"));
  EXPECT_EQ(u.userId, "caro");
  EXPECT_EQ(u.status, 1);
  EXPECT_EQ(u.access, 2);
  EXPECT_EQ(u.number, 1);
  EXPECT_EQ(u.password, QString(20, 'p'));
}

TEST_F(UserDialogsTest, TypingYesInLowerCaseKeepsTheAccount) {
  ThreeAccounts();
  QtMessages real;
  ScopedMessages use(real);
  // The whole home is snapshotted first, so any change made by the declined deletion would show.
  const auto before = Snapshot(home.path());
  TUserAccountsDlg dlg;
  Select(dlg, "Bob");
  // A repeating 10 ms timer answers whichever modal box is open: Yes to the question, and
  // lower-case "yes" to the typed confirmation.
  QTimer answer;
  QStringList seen;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      seen << box->text();
      box->button(QMessageBox::Yes)->click();
    } else if (auto* input = qobject_cast<QInputDialog*>(w)) {
      seen << input->windowTitle() + "|" + input->labelText();
      input->setTextValue("yes");
      input->accept();
    }
  });
  answer.start(10);
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  answer.stop();
  EXPECT_EQ(seen, (QStringList{"Delete Selected User and his Data?", "Confirm User Deletion|Type in YES:"}));
  EXPECT_EQ(Names(dlg), (QStringList{"alice", "Bob", "Carol"}));
  // The lower-case answer deletes nothing, so the list and every file stay as they were.
  EXPECT_TRUE(Snapshot(home.path()) == before);
}

TEST_F(UserDialogsTest, AForeignDirectoryOrATableOpenElsewhereKeepsEverything) {
  ThreeAccounts();
  TUserList users = Stored();
  // Bob's record points outside the home through "../x", and a file placed there must survive.
  users.At(users.FindByName("Bob")).dataDir = "../x";
  ASSERT_TRUE(SaveUsers(users, Opt()));
  QDir().mkpath(home.path() + "/../x");
  const QString outside = QDir::cleanPath(home.path() + "/../x/keep.txt");
  WriteAll(outside, "outside");

  // A table of alice's held by a second process.
  const QString aliceDir = home.path() + "/data0002";
  // A one-field table with one record is made in alice's directory. A helper process then holds
  // record 1 and prints "held".
  dbase::Table::Create(aliceDir.toStdString(), "links.dbf", {{"TITLE", 'C', 20}});
  {
    dbase::Table t(aliceDir.toStdString(), "links.dbf");
    t.Open();
    t.Append();
    t.SetText(0, "one");
    t.Post();
  }
  QProcess holder;
  holder.start(QString(QUILLARY_TEST_BIN_DIR_TESTS) + "/hold_record", {aliceDir, "links.dbf", "1"});
  ASSERT_TRUE(holder.waitForStarted(10000));
  ASSERT_TRUE(holder.waitForReadyRead(10000)) << holder.readAllStandardError().toStdString();
  // Waiting for "held" makes sure the record is held before any deletion is tried.
  ASSERT_EQ(holder.readLine().trimmed(), "held");

  const auto before = Snapshot(home.path());
  TUserAccountsDlg dlg;
  // Both deletions are confirmed, yet each is refused with its own warning, after the usual
  // question.
  for (const char* name : {"Bob", "alice"}) {
    Select(dlg, name);
    msgs.answers.push_back(MsgAnswer::Yes);
    msgs.typed.push_back(true);
    QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  }
  EXPECT_EQ(msgs.Texts(), (QStringList{
                              "Delete Selected User and his Data?",
                              "The data directory recorded for this account (\"../x\") is not its own! "
                              "The account and all files are kept.",
                              "Delete Selected User and his Data?",
                              "A table of this user is open in another copy of the program! The account "
                              "and its files are kept."}));
  EXPECT_EQ(Names(dlg), (QStringList{"alice", "Bob", "Carol"}));
  holder.closeWriteChannel();
  holder.waitForFinished(10000);
  EXPECT_TRUE(Snapshot(home.path()) == before);
  EXPECT_EQ(ReadAll(outside), "outside");
  // The directory outside the home is cleaned up by the test itself.
  QFile::remove(outside);
  QDir().rmdir(QFileInfo(outside).absolutePath());
}

TEST_F(UserDialogsTest, DeletionRemovesLinksNotWhatTheyPointAt) {
  ThreeAccounts();
  const QString outside = home.path() + "/DATA/precious.txt";
  WriteAll(outside, "precious");
  // A file link and a directory link inside Bob's directory point into the home's DATA directory.
  // Deletion must remove the links but leave their targets.
  ASSERT_TRUE(QFile::link(outside, home.path() + "/data0003/link.txt"));
  ASSERT_TRUE(QFile::link(home.path() + "/DATA", home.path() + "/data0003/BACKUP/dirlink"));
  TUserAccountsDlg dlg;
  Select(dlg, "Bob");
  msgs.answers.push_back(MsgAnswer::Yes);
  msgs.typed.push_back(true);
  QTest::mouseClick(dlg.DeleteBtn(), Qt::LeftButton);
  EXPECT_FALSE(QFileInfo::exists(home.path() + "/data0003"));
  EXPECT_EQ(ReadAll(outside), "precious");
  EXPECT_TRUE(QFileInfo(home.path() + "/DATA").isDir());
}

TEST_F(UserDialogsTest, ADamagedFileIsReportedAndKeptBeforeSaving) {
  // These bytes are ones the reader rejects, and opening the dialog warns exactly once.
  const QByteArray damaged("\x01\x05\x05", 3);
  WriteAll(home.path() + "/users.lst", damaged);
  {
    TUserAccountsDlg dlg;
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("The user account file \"users.lst\" is damaged"));
    dlg.accept();
  }
  // The damaged bytes are kept beside the file with the ".damaged" suffix, and accepting the
  // dialog writes an empty list, 01 then 00, in their place.
  EXPECT_EQ(ReadAll(home.path() + "/users.lst.damaged"), damaged);
  EXPECT_EQ(ReadAll(home.path() + "/users.lst"), QByteArray("\x01\x00", 2));
}

TEST_F(UserDialogsTest, CouldNotCreateTheDataDirectory) {
  // A plain file named data0001 blocks the directory of the first new account, which is number 1.
  WriteAll(home.path() + "/data0001", "in the way");
  TUserAccountsDlg dlg;
  dlg.runAccountDialog = [](TUserAccountDlg& a) {
    a.Name_Ed()->setText("Ann");
    a.UserID_Ed()->setText("ann");
    a.OKBtn()->click();
    return a.result();
  };
  QTest::mouseClick(dlg.NewBtn(), Qt::LeftButton);
  EXPECT_EQ(msgs.Texts(), QStringList{"Could not create data directory!"});
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
  // The account is still added and listed, with only a warning about its directory.
  EXPECT_EQ(Names(dlg), QStringList{"Ann"});
}

}  // namespace
}  // namespace quillary
