// Start-up and ending: in-process through the controller, and the real
// program ended by signals.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <csignal>

#include "app/application.h"
#include "internet/ui/tray_form.h"
#include "internet/ui/tray_icon.h"
#include "mainwin/ui/main_window.h"
#include "mainwin/ui/record_commands.h"
#include "printing/report_rec.h"
#include "printing/ui/dialog_parts.h"
#include "printing/ui/report_dlg.h"
#include "shell/event_pump.h"
#include "shell/hints.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/tagged_stream.h"
#include "shell/ui/user_dialogs.h"
#include "shell/users.h"
#include "shell/ui/about_box.h"
#include "support/paint_pump.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary {
namespace {

using test::ReadAll;

// Fixture shared by every start-up test: each test gets its own temporary home, the scripted
// message box that records every message and hands out queued login answers, and the titles of the
// dialogs the program asked to run.
class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opt() is one options object for the whole process, so it is reset before each test to keep
    // one test's settings from reaching the next.
    Opt().Reset();
  }
  // Starts the program in-process; dialogs are recorded, not run.
  std::unique_ptr<Application> StartApp() {
    // Reset again here because a test may start the program twice (the unclean-end test does), and
    // each start must read its options from disk and not from the previous run.
    Opt().Reset();
    auto app = std::make_unique<Application>(QUILLARY_TEST_SHARE_DIR);
    // Start-up dialogs are not executed, only their titles are kept, so Start() returns without
    // waiting for a user; a dialog that did run would block the test.
    app->runDialog = [this](QDialog& d) { dialogs << d.windowTitle(); };
    // EXPECT rather than ASSERT: gtest's fatal assertions may only be used in functions returning
    // void, and this one returns the application.
    EXPECT_TRUE(app->Start());
    return app;
  }
  // The mark file ends with a line break ("#10*\r\n" is written by hand below), so it is trimmed
  // to compare only the mark itself.
  QString Shut() const { return QString::fromUtf8(ReadAll(home.path() + "/DATA/shut.dat")).trimmed(); }

  // Writes user options that skip the tips, so the real program starts
  // straight into its event loop.
  void NoTips() {
    // A separate OptionStore, not Opt(), so the user options are only written to disk; the program
    // reads them on its next Start().
    OptionStore o;
    o.InitDirectories(home.path(), {});
    // The settings directory must exist before SaveUserOptions can write into it.
    QDir().mkpath(o.SettingsDir);
    o.ShowTips = 0;
    // A fatal failure here only leaves this helper; the calling test goes on, so its later checks
    // show the effect.
    ASSERT_TRUE(o.SaveUserOptions());
  }

  test::TempHome home;
  test::ScriptedMessages msgs;
  QStringList dialogs;
};

TEST_F(StartupTest, FirstStartInAnEmptyHomeAndANormalEnd) {
  auto app = StartApp();
  EXPECT_TRUE(QFileInfo(home.path() + "/DATA/BACKUP").isDir());
  // With no options on disk the default is to show tips, so exactly one dialog, "Tips", was
  // requested during Start().
  EXPECT_EQ(dialogs, QStringList{"Tips"});  // ShowTips defaults to 1
  ASSERT_TRUE(app->MainWindow());
  EXPECT_EQ(app->MainWindow()->windowTitle(), "Norvane Quillary - Database: data.dbf");
  EXPECT_TRUE(app->MainWindow()->isVisible());

  // The first activation writes the running mark into shut.dat; Exit() replaces it with the mark
  // of a clean end, checked next.
  app->FirstActivation();
  EXPECT_TRUE(msgs.shown.empty()) << msgs.Texts().join("|").toStdString();
  EXPECT_EQ(Shut(), "#10*");

  app->Exit();
  EXPECT_TRUE(app->Ended());
  EXPECT_EQ(Shut(), "@a$)");
  EXPECT_TRUE(QFileInfo::exists(home.path() + "/options.dat"));       // system
  EXPECT_TRUE(QFileInfo::exists(home.path() + "/DATA/options.dat"));  // user
  // The window state file has a fixed size of 20 bytes.
  EXPECT_EQ(ReadAll(home.path() + "/DATA/wnd.dat").size(), 20);
  // Each list file the program keeps is written even when empty, and the three templates take the
  // same two bytes as the log file below.
  for (const char* f : {"filters.tml", "headers.tml", "labels.tml"})
    EXPECT_EQ(ReadAll(home.path() + "/DATA/" + f), QByteArray("\x01\x00", 2)) << f;
  EXPECT_EQ(ReadAll(home.path() + "/DATA/log.dat"), QByteArray("\x01\x00", 2));
}

TEST_F(StartupTest, TheDatabaseOpensAtStartAndClosesWithItsSortAtTheEnd) {
  NoTips();
  auto app = StartApp();
  // Start() makes the whole database set in DATA, the dbf tables with their memo and index files.
  for (const char* f : {"master.dbf", "copy.dbf", "data.dbf", "data.dbt", "data.mdx"})
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/DATA/" + f)) << f;
  EXPECT_TRUE(msgs.shown.empty()) << msgs.Texts().join("|").toStdString();
  app->Exit();
  // The sort index is only written at the end, here four zero bytes for the empty table.
  EXPECT_EQ(ReadAll(home.path() + "/DATA/data.idx"), QByteArray(4, '\0'));
}

TEST_F(StartupTest, ADatabaseThatCannotBeOpenedOrRecreatedClosesTheMainWindow) {
  NoTips();
  // A directory with the table's name makes creating the new table fail, so neither opening nor
  // recreating the database can succeed.
  ASSERT_TRUE(QDir().mkpath(home.path() + "/DATA/data.dbf"));  // in the way of the new table
  // Constructed by hand rather than through StartApp, which expects Start() to succeed.
  Opt().Reset();
  Application app(QUILLARY_TEST_SHARE_DIR);
  app.runDialog = [](QDialog&) {};
  EXPECT_FALSE(app.Start());
  EXPECT_EQ(msgs.Texts(), QStringList{"Could not Open the new database!"});
  // With no notification area, closing the main window ends the whole program, so Ended() is true
  // even though Start() failed.
  EXPECT_TRUE(app.Ended());  // no notification area here: closing the window ended the program
  EXPECT_FALSE(app.MainWindow()->isVisible());
}

TEST_F(StartupTest, TheReportDefinitionLivesInRepDatAndThePrintCommandsReachTheDesigner) {
  NoTips();
  // A report definition with a title and one entry of width 250 is written to rep.dat before the
  // start, so the test proves Start() reads it.
  printing::TReportRec stored;
  stored.Title = "Stored";
  stored.AddEntry(3, 250);
  {
    StreamWriter w;
    stored.WriteData(w);
    w.SaveToFile(home.path() + "/DATA/rep.dat");
  }
  // CurrentReport() is process-wide; cleared before the start and again at the end so no other
  // test sees this definition.
  printing::CurrentReport() = printing::TReportRec();
  auto app = StartApp();
  EXPECT_EQ(printing::CurrentReport().Title, "Stored");
  EXPECT_EQ(printing::CurrentReport().EntryWidth(0), 250);

  QStringList shown;
  // Printing dialogs go through this runner: the designer gets its title field changed and is
  // accepted, any other dialog is accepted unchanged, and the dialog's result is returned as
  // exec() would.
  printing::SetModalRunner([&shown](QDialog& d) {
    shown << d.windowTitle();
    if (auto* designer = dynamic_cast<printing::TReportDlg*>(&d)) {
      designer->Edit("TitleEd")->setText("Changed");
      designer->accept();
    } else {
      d.accept();
    }
    return d.result();
  });
  TForm3* w = app->MainWindow();
  ASSERT_TRUE(w->CommandEnabled("B_Print"));
  w->RunCommand("B_Print");
  // B_Print shows the "Print" dialog and then the "Print Report" designer.
  EXPECT_EQ(shown, (QStringList{"Print", "Print Report"}));
  QKeyEvent ctrlP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
  // Ctrl+P sent to the main window runs the same command and shows the same two dialogs again.
  QCoreApplication::sendEvent(w, &ctrlP);
  EXPECT_EQ(shown, (QStringList{"Print", "Print Report", "Print", "Print Report"}));
  // The new database is empty: the form is blank and no button holds a record.
  shown.clear();
  w->RunCommand("B_RPrint");
  EXPECT_TRUE(shown.isEmpty());
  // The popup of record button 0 offers "P&rint Record"; on an empty record it shows a message
  // instead of a dialog.
  QMenu* popup = w->RecordCommands()->PrepareRecordButtonPopup(0);
  for (QAction* a : popup->actions())
    if (a->text() == "P&rint Record") a->trigger();
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(msgs.Texts(), QStringList{"Empty Record cannot be Printed."});
  // An empty runner puts back the default way of running printing dialogs for later tests.
  printing::SetModalRunner({});

  // Exit() writes the current report back to rep.dat, so the title changed in the designer is
  // stored while the entry width stays 250.
  app->Exit();
  printing::TReportRec back;
  StreamReader r(ReadAll(home.path() + "/DATA/rep.dat"));
  back.ReadData(r);
  EXPECT_EQ(back.Title, "Changed");
  EXPECT_EQ(back.EntryWidth(0), 250);
  printing::CurrentReport() = printing::TReportRec();
}

TEST_F(StartupTest, TipsFollowTheOption) {
  NoTips();
  auto app = StartApp();
  EXPECT_TRUE(dialogs.isEmpty());
  // Tips can still be opened from the main window's action when the option turned them off at
  // start.
  app->MainWindow()->TipsAction()->trigger();
  EXPECT_EQ(dialogs, QStringList{"Tips"});
}

TEST_F(StartupTest, UncleanEndIsReportedOnceAtTheNextStart) {
  NoTips();
  // A running mark left in shut.dat stands for a run that never ended cleanly.
  test::WriteAll(home.path() + "/DATA/shut.dat", "#10*\r\n");
  {
    auto app = StartApp();
    app->FirstActivation();
    // The warning is shown once per run, so a second activation adds nothing and exactly one
    // message is recorded.
    app->FirstActivation();  // once per run
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
    EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::OkHelp);
    // The warning offers Help, which opens help topic 123.
    EXPECT_EQ(msgs.shown[0].helpTopic, 123);
    EXPECT_EQ(msgs.shown[0].text,
              "Norvane Quillary was not Closed normally!\nIt is STRONGLY recommended that you "
              "Restore the last used database from your backup. For more information click on Help.");
    // The clean end of this run replaces the mark, so the next start below finds nothing to warn
    // of.
    app->Exit();
  }
  msgs.shown.clear();
  auto again = StartApp();
  again->FirstActivation();
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(StartupTest, ClosingTheMainWindowWithoutANotificationAreaEndsTheProgram) {
  NoTips();
  auto app = StartApp();
  app->FirstActivation();
  // The offscreen platform has no notification area, so the tray form cannot take over when the
  // main window closes.
  ASSERT_FALSE(TTrayIcon::Available());  // the offscreen platform has none
  EXPECT_FALSE(app->TrayForm()->TrayMode());
  app->MainWindow()->close();
  EXPECT_TRUE(app->Ended());
  // Closing the window went through the same ending as Exit(), leaving the mark of a clean end.
  EXPECT_EQ(Shut(), "@a$)");
}

TEST_F(StartupTest, TrayMenuCaptionsAndTerminate) {
  NoTips();
  auto app = StartApp();
  TTrayForm* tray = app->TrayForm();
  EXPECT_FALSE(tray->isVisible());
  // The menu captions are only updated by UpdateMenu(), so it is called before each caption check.
  tray->UpdateMenu();
  EXPECT_EQ(tray->Show1()->text(), "Hide Quillary");
  EXPECT_EQ(tray->Terminate1()->text(), "Terminate Quillary");
  // Show1Click toggles: hiding the visible main window into the tray, and on the second call
  // showing it again.
  tray->Show1Click();
  EXPECT_FALSE(app->MainWindow()->isVisible());
  EXPECT_TRUE(tray->HiddenInTray());
  tray->UpdateMenu();
  EXPECT_EQ(tray->Show1()->text(), "Show Quillary");
  tray->Show1Click();
  EXPECT_TRUE(app->MainWindow()->isVisible());
  EXPECT_FALSE(tray->HiddenInTray());

  TTrayIcon icon;
  // Tool tips are cut to 62 characters: 70 'x' are set and 62 remain.
  icon.SetToolTip(QString(70, 'x'));
  EXPECT_EQ(icon.ToolTip(), QString(62, 'x'));

  tray->Terminate1()->trigger();
  EXPECT_TRUE(app->Ended());
  // A close while the program is already ending is ignored and changes nothing on disk.
  tray->close();  // a second close while closing is ignored
  EXPECT_EQ(Shut(), "@a$)");
}

TEST_F(StartupTest, TheDesktopSessionEndingEndsTheProgramLikeExit) {
  NoTips();
  auto app = StartApp();
  app->FirstActivation();
  // The session ending is handled like Exit(), after an information message telling the user the
  // program is shutting down.
  EXPECT_TRUE(app->SessionEnding());
  EXPECT_EQ(msgs.Texts(), QStringList{"Quillary is shutting down."});
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Information);
  EXPECT_TRUE(app->Ended());
  EXPECT_EQ(Shut(), "@a$)");
}

// The desktop session ends while the tips dialog is open: the dialog closes,
// the start returns and the program has ended cleanly.
TEST_F(StartupTest, TheSessionEndingWhileTheTipsAreOpenEndsTheProgram) {
  // The application is built by hand so the dialog runner can capture it and end the session from
  // inside the open dialog.
  Opt().Reset();
  Application app(QUILLARY_TEST_SHARE_DIR);
  bool stillOpen = false;
  app.runDialog = [&](QDialog& d) {
    // Both timers are children of the dialog, so they are destroyed with it and never fire after
    // the dialog is gone.
    QTimer::singleShot(100, &d, [&app] { app.SessionEndingUnattended(); });
    // Were the dialog left open the start would wait for ever.
    QTimer::singleShot(5000, &d, [&d, &stillOpen] {
      stillOpen = true;
      d.reject();
    });
    // exec() runs the dialog's own event loop, in which the timers above fire.
    d.exec();
  };
  EXPECT_TRUE(app.Start());
  EXPECT_FALSE(stillOpen);
  EXPECT_TRUE(app.Ended());
  // Once the program has ended, Exec() does not enter its event loop and returns 0 at once.
  EXPECT_EQ(app.Exec(), 0);  // returns at once
  EXPECT_EQ(Shut(), "@a$)");
  EXPECT_TRUE(QFileInfo::exists(home.path() + "/DATA/options.dat"));
}

TEST_F(StartupTest, TheEventPumpIsInstalledFromTheStart) {
  NoTips();
  int before = 0;
  // A pump installed before the program only counts its calls; it never processes events.
  SetEventPump([&before] { ++before; });
  auto app = StartApp();
  bool fired = false;
  QTimer::singleShot(0, [&fired] { fired = true; });
  QElapsedTimer t;
  t.start();
  while (!fired && t.elapsed() < 2000) PumpEvents();
  EXPECT_TRUE(fired);
  // While the program exists its own pump is used, so the earlier pump was never called.
  EXPECT_EQ(before, 0);
  app.reset();
  fired = false;
  QTimer::singleShot(0, [&fired] { fired = true; });
  // After the program is destroyed, PumpEvents() calls the earlier counting pump, which processes
  // nothing, so the timer stays pending.
  PumpEvents();  // the program is gone, its pump with it, and the one before is back
  EXPECT_FALSE(fired);
  EXPECT_EQ(before, 1);
  // A working pump is installed for the tests that follow, and processEvents() runs the pending
  // timer so it does not leak into them.
  test::InstallPaintPump();
  QCoreApplication::processEvents();
}

TEST_F(StartupTest, TheAboutBoxNamesTheBuildsWordSize) {
  TAboutBox about;
  // The word size is taken from the pointer size of the test build itself: 8 bytes gives
  // "(64-bit)".
  const QString bits = sizeof(void*) == 8 ? "(64-bit)" : "(32-bit)";
  QStringList texts;
  for (QLabel* l : about.findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("Version 3.0 " + bits)) << texts.join("|").toStdString();
}

// Every key a shipped tip names ("Ctrl+PgDn", "Alt+1", "F4") is one the main
// window claims for itself; a key name in quotes is a button's caption.
TEST_F(StartupTest, EveryKeyATipNamesIsBoundByTheMainWindow) {
  NoTips();
  auto app = StartApp();
  HintsFile hints;
  // The tips file shipped in the share directory is the one checked, so a new tip naming an
  // unbound key fails here.
  ASSERT_TRUE(hints.Load(QString(QUILLARY_TEST_SHARE_DIR) + "/hints.txt"));
  // Capture 1 is the chain of modifiers and capture 2 the key. The look-behind and look-ahead
  // refuse a key touching a word character, a quote or a plus, so a quoted button caption and the
  // middle of a longer word are skipped. A single letter or digit counts only right after a plus,
  // as in "Alt+1".
  static const QRegularExpression keyName(
      R"((?<![\w"+])((?:(?:Ctrl|Alt|Shift)\+)*)(PgDn|PgUp|Home|End|Delete|Tab|Enter|Esc|F1[0-2]|F[1-9]|(?<=\+)[A-Z0-9])(?![\w"+]))");
  const std::map<QString, int> named = {
      {"PgDn", Qt::Key_PageDown}, {"PgUp", Qt::Key_PageUp}, {"Home", Qt::Key_Home},
      {"End", Qt::Key_End},       {"Delete", Qt::Key_Delete}, {"Tab", Qt::Key_Tab},
      {"Enter", Qt::Key_Return},  {"Esc", Qt::Key_Escape}};
  int keys = 0;
  for (int k = 1; k <= hints.Count(); ++k) {
    const QString tip = hints.TipText(k);
    for (const QRegularExpressionMatch& m : keyName.globalMatch(tip)) {
      const QString mods = m.captured(1), name = m.captured(2);
      Qt::KeyboardModifiers modifiers;
      if (mods.contains("Ctrl")) modifiers |= Qt::ControlModifier;
      if (mods.contains("Alt")) modifiers |= Qt::AltModifier;
      if (mods.contains("Shift")) modifiers |= Qt::ShiftModifier;
      int key = 0;
      if (named.count(name)) key = named.at(name);
      else if (name.size() > 1 && name[0] == 'F') key = Qt::Key_F1 + name.mid(1).toInt() - 1;
      else if (name[0].isDigit()) key = Qt::Key_0 + name[0].digitValue();
      else key = Qt::Key_A + (name[0].unicode() - 'A');
      // A widget claims a shortcut by accepting ShortcutOverride; the event is cleared first so
      // only the main window's answer counts.
      QKeyEvent e(QEvent::ShortcutOverride, key, modifiers);
      e.ignore();
      QCoreApplication::sendEvent(app->MainWindow(), &e);
      EXPECT_TRUE(e.isAccepted()) << "tip " << k << " names " << m.captured(0).toStdString();
      ++keys;
    }
  }
  // At least five keys must be found, so a pattern that silently matched nothing would fail the
  // test.
  EXPECT_GE(keys, 5);  // the tips do name keys: the pattern finds them
}


// ---- accounts at start-up

class AccountsStartupTest : public StartupTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the options; NoTips then keeps the tips out of every accounts start.
    StartupTest::SetUp();
    NoTips();
    OptionStore s;
    s.InitDirectories(home.path(), {});
    // These system options turn on the login, so every start below first shows the login prompt
    // and reads a queued answer.
    s.PasswordMode = 0;
    s.UserCount = 1;
    s.SupervisorPassword = "sup";
    ASSERT_TRUE(s.SaveSystemOptions());
    TUserList users;
    // Ann is an ordinary account, Ro's account starts the public database read-only below, and
    // Off's login is refused as deactivated; the fourth and fifth arguments are what differ
    // between them.
    ASSERT_TRUE(AddUser(users, "Ann", "ann", 0, 0, "pw1"));
    ASSERT_TRUE(AddUser(users, "Ro", "ro", 1, 0, "pw2"));
    ASSERT_TRUE(AddUser(users, "Off", "off", 0, 1, "pw3"));
    ASSERT_TRUE(SaveUsers(users, s));
  }
  std::unique_ptr<Application> StartAs(const QString& id, const QString& pw) {
    // The login answer must be queued before Start(), which asks for it during the start.
    msgs.logins.push_back(LoginTexts{id, pw});
    return StartApp();
  }
};

// Every file below the home with its bytes.
std::map<QString, QByteArray> Snapshot(const QString& root) {
  // Every start makes the backup directory before the login, so making it here keeps it out of the
  // comparison of before and after.
  QDir().mkpath(root + "/DATA/BACKUP");  // made before the login, as every start does
  std::map<QString, QByteArray> out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    // Directories are recorded with a marker so an empty directory made during a start also counts
    // as a change.
    out[path] = QFileInfo(path).isDir() ? QByteArray("<dir>") : ReadAll(path);
  }
  return out;
}

TEST_F(AccountsStartupTest, ALoginNotAcceptedEndsAtOnceAndWritesNothing) {
  struct Case {
    std::optional<LoginTexts> typed;
    QString message;
  } cases[] = {
      {LoginTexts{"ann", "wrong"}, "Incorrect Login!"},
      {std::nullopt, "Incorrect Login!"},  // "&Cancel"
      {LoginTexts{"off", "pw3"}, "Your acount has been disactivated! Please, contact the System Supervisor."},
  };
  const auto before = Snapshot(home.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    msgs.shown.clear();
    msgs.logins.push_back(c.typed);
    // Each case starts a new application from reset options, as a fresh program would.
    Opt().Reset();
    Application app(QUILLARY_TEST_SHARE_DIR);
    app.runDialog = [](QDialog&) {};
    EXPECT_FALSE(app.Start());
    EXPECT_TRUE(app.Ended());
    // A refused login ends the start before any main window exists.
    EXPECT_EQ(app.MainWindow(), nullptr);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(msgs.shown[0].text, c.message);
    EXPECT_EQ(msgs.loginPrompts.back().caption, "Login");
  }
  // No refused login may create, change or remove a file anywhere under the home.
  EXPECT_TRUE(Snapshot(home.path()) == before);
}

TEST_F(AccountsStartupTest, AnAcceptedUsersSettingsLandInTheirOwnDirectory) {
  const QByteArray publicOptions = ReadAll(home.path() + "/DATA/options.dat");
  auto app = StartAs("ann", "pw1");
  ASSERT_TRUE(app->MainWindow());
  // Settings and backups of an accepted ordinary user go to that user's own numbered directory,
  // here data0001 for the first account.
  EXPECT_TRUE(QFileInfo(home.path() + "/data0001/BACKUP").isDir());
  EXPECT_FALSE(app->MainWindow()->windowTitle().contains("[Read Only Mode]"));
  app->Exit();
  EXPECT_TRUE(msgs.shown.empty()) << msgs.Texts().join("|").toStdString();
  for (const char* f : {"options.dat", "wnd.dat", "filters.tml", "data.dbf"})
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/data0001/" + f)) << f;
  // The public options file is left byte for byte as it was.
  EXPECT_EQ(ReadAll(home.path() + "/DATA/options.dat"), publicOptions);
}

TEST_F(AccountsStartupTest, AReadOnlyUserSeesThePublicDatabaseReadOnly) {
  // The public database exists, and the user's last database was it.
  {
    // The supervisor's start creates the public database in DATA and then ends cleanly.
    msgs.logins.push_back(LoginTexts{"Supervisor", "sup"});
    auto app = StartApp();
    app->Exit();
  }
  // Ro's own options are written by hand into data0002: no tips, and the last database used is the
  // public one in DATA.
  OptionStore user;
  user.InitDirectories(home.path(), {});
  user.UserDataDir = home.path() + "/data0002";
  user.SettingsDir = user.UserDataDir;
  QDir().mkpath(user.SettingsDir + "/BACKUP");
  user.ShowTips = 0;
  user.CurrentDbDir = home.path() + "/DATA";
  ASSERT_TRUE(test::WriteAll(home.path() + "/data0002/options.dat", user.UserOptionBytes()));
  auto app = StartAs("ro", "pw2");
  ASSERT_TRUE(app->MainWindow());
  // The read-only account gets access level 2, and the public database opens read-only.
  EXPECT_EQ(Opt().AccessLevel, 2);
  EXPECT_TRUE(Opt().IsReadOnlyDatabase());
  EXPECT_TRUE(app->MainWindow()->windowTitle().endsWith(" [Read Only Mode]"))
      << app->MainWindow()->windowTitle().toStdString();
  app->Exit();
}

// The main window's "Password" command through the "Password Dialog".
TEST_F(AccountsStartupTest, ThePasswordCommandChangesTheUsersPasswordAtOnce) {
  auto app = StartAs("ann", "pw1");
  QStringList typed = {"pw1", "new", "new"}, labels;
  QTimer answer;
  // The password dialog runs modally inside RunCommand, so this timer answers from within its
  // event loop. Each tick fills in the next typed text and presses OK: old password, new one, then
  // the new one again.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget());
    // Ticks with no dialog open, or after all three answers are used, do nothing.
    if (!d || typed.isEmpty()) return;
    labels << d->Prompt_Lbl()->text();
    d->Password_Ed()->setText(typed.takeFirst());
    d->OKBtn()->click();
  });
  answer.start(10);
  app->MainWindow()->RunCommand("B_Password");
  // The timer is stopped so no answer is given to a later dialog.
  answer.stop();
  EXPECT_EQ(labels, (QStringList{"Enter Your Old Password:", "Enter New Password:", "Reenter New Password:"}));
  EXPECT_EQ(msgs.Texts(), QStringList{"New Password accepted!"});
  TUserList users;
  // The changed password is read back from the stored user list, proving it was saved at once and
  // not only at exit.
  LoadUsers(users, Opt());
  EXPECT_EQ(users.At(users.FindByUserId("ann")).password, "new");
  app->Exit();
}

// ---- the real program

class ProgramTest : public StartupTest {
 protected:
  void Start(QProcess& p) {
    // The built program itself is run, in its own process.
    p.setProgram(QString(QUILLARY_TEST_BIN_DIR) + "/quillary");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QUILLARY_HOME points the program at the test's temporary home; the offscreen platform lets
    // it run without a display.
    env.insert("QUILLARY_HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start();
    ASSERT_TRUE(p.waitForStarted(10000));
  }
  // Starts a copy and waits until it passed its first activation: the
  // running mark is written and its running token made, which a warning
  // still open would hold back.
  void Launch(QProcess& p) {
    Start(p);
    // The token's name carries the process id, so two copies on one home each have their own
    // token.
    const QString token = home.path() + QString("/DATA/shut-%1.run").arg(p.processId());
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(token) && t.elapsed() < 20000) QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(token)) << "the program did not reach its event loop";
    // ASSERT in these void helpers ends only the helper; the calling test continues after a
    // failure.
    ASSERT_EQ(Shut(), "#10*");
  }
  void Launch() {
    NoTips();
    Launch(proc);
  }
  // The next start warns once of the unclean end, and its own end is clean.
  void ExpectUncleanEndReportedAtNextStart() {
    // The killed run left its running mark behind.
    EXPECT_EQ(Shut(), "#10*");
    msgs.shown.clear();
    auto app = StartApp();
    app->FirstActivation();
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("Norvane Quillary was not Closed normally!"));
    app->Exit();
    // The warning start itself ended cleanly and wrote the closed mark.
    EXPECT_EQ(Shut(), "@a$)");
  }
  static void Terminate(QProcess& p) {
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    // A caught signal ends the program normally with exit code 0, not as a crash.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
  }
  QProcess proc;
};

TEST_F(ProgramTest, TerminationSignalsEndCleanly) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(sig);
    // The options file is removed before each round, so its presence afterwards proves that this
    // signal's end wrote it.
    QFile::remove(home.path() + "/DATA/options.dat");
    Launch();
    ::kill(pid_t(proc.processId()), sig);
    ASSERT_TRUE(proc.waitForFinished(20000));
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_EQ(Shut(), "@a$)");
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/DATA/options.dat"));
  }
}

// A signal while a start-up dialog is open (the tips at a first start, the
// warning after an unclean end) closes the dialog and ends the program.
TEST_F(ProgramTest, ATerminationSignalWhileAStartUpDialogIsOpenEndsTheProgram) {
  for (bool firstStart : {true, false}) {
    SCOPED_TRACE(firstStart ? "tips" : "unclean-end warning");
    // The first round starts in an empty home, so the tips open; the second turns the tips off and
    // leaves a running mark, so the unclean-end warning opens instead.
    if (!firstStart) {
      NoTips();
      ASSERT_TRUE(test::WriteAll(home.path() + "/DATA/shut.dat", "#10*\r\n"));
    }
    Start(proc);
    // Two seconds give the program time to reach its open dialog before the signal arrives.
    QThread::msleep(2000);
    ::kill(pid_t(proc.processId()), SIGTERM);
    // Five seconds: a dialog that kept the program waiting would run past this limit.
    ASSERT_TRUE(proc.waitForFinished(5000)) << "still running";
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(proc.exitCode(), 0);
    EXPECT_EQ(Shut(), "@a$)");
    EXPECT_TRUE(QFileInfo::exists(home.path() + "/DATA/options.dat"));
  }
}

// However early the signal comes, the program does not stay behind.
TEST_F(ProgramTest, ASignalAtTheVeryStartIsNotLost) {
  // The signal is sent at once, after 30 ms and after 150 ms, to hit the program at different
  // points of its start.
  for (int delayMs : {0, 30, 150}) {
    SCOPED_TRACE(delayMs);
    Start(proc);
    QThread::msleep(delayMs);
    ::kill(pid_t(proc.processId()), SIGTERM);
    ASSERT_TRUE(proc.waitForFinished(5000)) << "still running";
    // Before main() nothing can be caught; once caught, the end is clean.
    if (proc.exitStatus() == QProcess::NormalExit) EXPECT_EQ(proc.exitCode(), 0);
  }
}

// Two copies on one settings directory: the second start is not warned, and
// a copy killed while the other runs is reported once the other has ended.
TEST_F(ProgramTest, TwoCopiesShareTheRunningMark) {
  NoTips();
  for (bool killFirst : {true, false}) {
    SCOPED_TRACE(killFirst ? "first killed" : "second killed");
    QProcess first, second;
    Launch(first);
    // Each copy is waited for until it has its own token, so the second one has passed its first
    // activation without being held by a warning.
    Launch(second);  // it would wait on the warning otherwise
    QProcess& killed = killFirst ? first : second;
    QProcess& survivor = killFirst ? second : first;
    // QProcess::kill() sends SIGKILL on Unix, which cannot be caught, so the killed copy never
    // gets to write the closed mark.
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(10000));
    Terminate(survivor);
    // The running mark stays after the survivor ends normally, so the next start still warns of
    // the killed copy.
    ExpectUncleanEndReportedAtNextStart();
  }
  // Both ending normally, in either order, leave the closed mark.
  QProcess first, second;
  Launch(first);
  Launch(second);
  Terminate(first);
  // The copy still running keeps the running mark in place.
  EXPECT_EQ(Shut(), "#10*");  // the second still runs
  Terminate(second);
  // Only when the last running copy ends is the closed mark written.
  EXPECT_EQ(Shut(), "@a$)");
}

// A termination signal while the login is open ends the program as
// "&Cancel" does: at once, with every file as it was.
TEST_F(ProgramTest, ATerminationSignalDuringTheLoginEndsWithoutWritingAFile) {
  NoTips();
  OptionStore s;
  s.InitDirectories(home.path(), {});
  s.PasswordMode = 0;
  s.SupervisorPassword = "sup";
  // Login is turned on, so the program stops at the login prompt and waits.
  ASSERT_TRUE(s.SaveSystemOptions());
  const auto before = Snapshot(home.path());
  Start(proc);
  QThread::msleep(2000);
  // Still running after two seconds shows the login prompt is waiting for an answer.
  EXPECT_EQ(proc.state(), QProcess::Running) << "the login did not wait";
  ::kill(pid_t(proc.processId()), SIGTERM);
  ASSERT_TRUE(proc.waitForFinished(5000)) << "still running";
  EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit);
  // Ending at the login gives exit code 1, not the 0 of a normal end.
  EXPECT_EQ(proc.exitCode(), 1);
  // As with "&Cancel", no file under the home is created or changed.
  EXPECT_TRUE(Snapshot(home.path()) == before);
}

TEST_F(ProgramTest, KilledProgramIsReportedAtTheNextStart) {
  Launch();
  // SIGKILL ends the program with no chance to write the closed mark.
  proc.kill();
  ASSERT_TRUE(proc.waitForFinished(10000));
  ExpectUncleanEndReportedAtNextStart();
}

}  // namespace
}  // namespace quillary
