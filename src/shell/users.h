// User accounts: the account list and its file "users.lst", the login and
// security-check rules, the account checks of the account dialogs, deleting
// an account with its data, and the password change.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "shell/messages.h"

namespace quillary {

class OptionStore;

struct TUserRec {
  int number = 0;        // 1..9999, never one whose low byte is 0
  QString name;          // unique among accounts
  QString userId;        // typed at login
  QString password;
  QString dataDir;       // "data" + the number in 4 digits, below the data root
  int status = 0;        // 0 "Active", 1 "Not Active"
  int access = 0;        // to public files: 0 "Read and Write", 1 "Read Only", 2 "None"
};

// What reading "users.lst" found.
enum class UsersFileState { Read, Missing, Damaged };

// The accounts in file order; owns them.
class TUserList {
 public:
  int Count() const { return int(users_.size()); }
  TUserRec& At(int i) { return *users_[size_t(i)]; }
  const TUserRec& At(int i) const { return *users_[size_t(i)]; }
  // Exact, case-sensitive; -1 when none.
  int FindByName(const QString& name) const;
  int FindByUserId(const QString& userId) const;
  void Append(std::unique_ptr<TUserRec> user) { users_.push_back(std::move(user)); }
  void Remove(int i) { users_.erase(users_.begin() + i); }
  void Clear() { users_.clear(); }

  // How the last LoadUsers went.
  UsersFileState state = UsersFileState::Missing;

 private:
  std::vector<std::unique_ptr<TUserRec>> users_;
};

inline const QString kUsersFileName = QStringLiteral("users.lst");
constexpr int kMaxUserNumber = 9999;

// The file's bytes and their reading, apart from where the file lies.
QByteArray UsersFileBytes(const TUserList& list);
// Replaces the list with the accounts read; damage keeps those before it.
UsersFileState ReadUsersFileBytes(const QByteArray& data, TUserList& list);

// The file in the data root the program started with, else the one in the
// program directory.
QString UsersFilePath(const OptionStore& o);
UsersFileState LoadUsers(TUserList& list, const OptionStore& o);
// Keeps a copy of a damaged "users.lst" beside it under a name not yet
// taken; the copy's path, empty when none could be made.
QString KeepDamagedUsersFile(const OptionStore& o);
// Always into the data root; on failure an error is shown and the old file
// stays. A file new to the disk is readable by its owner alone.
bool SaveUsers(const TUserList& list, const OptionStore& o);

QString UserDirName(int number);  // "data0007"
// The lowest free number from 1 up (skipping 256, 512, ...), 0 when none.
int NextUserNumber(const TUserList& list);
// False when the name exists or no number is free; otherwise appends.
bool AddUser(TUserList& list, const QString& name, const QString& userId, int access,
             int status, const QString& password);
void DeleteUser(TUserList& list, int index);

// The message when the account's fields cannot be taken over (empty when
// they can): `index` is the account being edited, -1 for a new one.
QString AccountProblem(const TUserList& list, int index, const QString& name,
                       const QString& userId, const QString& password);
bool HasControlCharacters(const QString& text);

// The account's data directory when it is the one its number names;
// empty otherwise (a file naming "../x" reaches nothing).
QString AccountDataDir(const TUserRec& user, const OptionStore& o);
// Creates the directory and its "BACKUP"; warns "Could not create data
// directory!" on failure.
bool CreateUserDirectories(const QString& dir);
// Removes the account, the plain files of its directory and "BACKUP" and
// both directories. Refused with a message (nothing removed) when the
// directory is not the account's own or a table in it is open elsewhere.
bool DeleteUserAndData(TUserList& list, int index, const OptionStore& o);

// ---- login

enum class LoginOutcome { Accepted, Refused, NotActive };

// Which fields the login dialog shows and which one has the focus; on a
// one-user system the hidden user ID is "Supervisor".
LoginPrompt LoginFieldsFor(const OptionStore& o);

// The "&OK" rules over the typed texts; sets the login state.
LoginOutcome CheckLogin(OptionStore& o, const QString& userId, const QString& password);

// The login dialog through the message seam, then its rules. Cancel refuses.
LoginOutcome Login(OptionStore& o, const QString& caption = QStringLiteral("Login"));

// Start-up's login: the outcome's message shown (not when `ending` says the
// program is being ended from outside); an accepted user's directory made
// when missing. True when the program goes on.
bool StartupLogin(OptionStore& o, const std::function<bool()>& ending = {});

// True when no password is needed or the dialog captioned "Security Check"
// accepts; the login state is as before either way.
bool SecurityCheck(OptionStore& o);

// ---- password change

// Asks one password with the label given; nullopt when cancelled.
using PasswordAsk = std::function<std::optional<QString>(const QString& label)>;

// Changes the password of the logged-in user: the Supervisor's is saved
// with the system options, another user's in "users.lst", at once.
void ChangePassword(OptionStore& o, const PasswordAsk& ask);

}  // namespace quillary
