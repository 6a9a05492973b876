// Pictures of the account dialogs (run by hand): user_dialogs_shots OUTDIR
// writes login.png, password.png, user_accounts.png and user_account.png.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "shell/options.h"
#include "shell/ui/user_dialogs.h"
#include "shell/users.h"

using namespace quillary;

int main(int argc, char** argv) {
  // The offscreen platform is chosen only when none is set, so the pictures need no display while
  // an explicit choice is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString out = argc > 1 ? argv[1] : ".";
  // The temporary home holds the options and the account file saved below, and it is removed when
  // main returns.
  QTemporaryDir home;
  Opt().Reset();
  Opt().InitDirectories(home.path(), {});
  TUserList users;
  AddUser(users, "Carol Jensen", "carol", 0, 0, "pw");
  AddUser(users, "Alice Brown", "alice", 1, 0, "");
  AddUser(users, "Bob Smith", "bob", 2, 1, "secret");
  SaveUsers(users, Opt());

  auto shoot = [&out](QWidget& w, const char* name) {
    w.show();
    // Showing the dialog first lays it out before grab renders it into the output directory.
    w.grab().save(out + "/" + name);
  };
  TLoginDlg login(LoginPrompt{});
  shoot(login, "login.png");
  LoginPrompt single;
  single.userIdShown = false;
  single.focusOnUserId = false;
  single.caption = "Security Check";
  TLoginDlg check(single);
  shoot(check, "security_check.png");
  TPasswordDlg password("Enter Your Old Password:");
  shoot(password, "password.png");
  TUserAccountsDlg accounts;
  shoot(accounts, "user_accounts.png");
  // Index 0 edits the first stored account; -1 opens an empty new account.
  TUserAccountDlg account(accounts.Users(), 0);
  shoot(account, "user_account.png");
  TUserAccountDlg fresh(accounts.Users(), -1);
  shoot(fresh, "user_account_new.png");
  return 0;
}
