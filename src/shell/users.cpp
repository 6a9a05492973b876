/*
 * Keeps the user accounts: their binary file, the checks on adding and editing them, their data
 * directories, and the login and password change built on them. TUserList is the in-memory list;
 * LoadUsers and SaveUsers move it to and from the file, whose text fields are XORed with a fixed
 * key. Login fills the OptionStore's session fields (CurrentUserId, CurrentDbDir, AccessLevel,
 * SupervisorLoggedIn). SecurityCheck and ChangePassword reuse the same prompts through Msg(). A
 * damaged file is read up to the damage, and ChangePassword refuses to save it.
 */
#include "shell/users.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/dbase/file_io.h"
#include "platform/files/case_path.h"
#include "shell/options.h"
#include "shell/startup.h"
#include "shell/tagged_stream.h"
#include "shell/text_helpers.h"

namespace quillary {

namespace {

// The account file has a key of its own, apart from the option files'.
constexpr uint8_t kUsersKey[10] = {0x06, 0x0B, 0x03, 0x12, 0x09, 0x0F, 0x01, 0x0D, 0x07, 0x0A};

const QString kSupervisor = QStringLiteral("Supervisor");
const QString kCouldNotCreateDir = QStringLiteral("Could not create data directory!");
const QString kDamagedAtLogin = QStringLiteral(
    "The user account file \"users.lst\" is damaged: only the accounts stored before the damage "
    "could be read. Please, contact the System Supervisor.");
const QString kBadDataDir = QStringLiteral(
    "The data directory recorded for this account is not its own. Please, contact the System "
    "Supervisor.");

void ScrambleUsers(QByteArray& b) {
  // XOR with the repeating key: applying it twice restores the bytes, so the same call scrambles
  // on write and unscrambles on read. The key index restarts at 0 for each field, since each field
  // is scrambled on its own.
  for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(uint8_t(b[i]) ^ kUsersKey[i % 10]);
}

QString Find(const QString& dir, const QString& name) {
  return QString::fromStdString(
      files::FindCaseInsensitive(dir.toStdString(), name.toStdString()).string());
}

// One account from `pos`; false (pos unchanged) when the bytes left do not
// hold a whole, sensible account.
bool ReadAccount(const QByteArray& d, qsizetype& pos, TUserRec& u) {
  qsizetype p = pos;
  // p is a working copy; pos moves only after a whole account has passed every check.
  auto byte = [&](int& out) {
    if (p >= d.size()) return false;
    out = uint8_t(d[p++]);
    return true;
  };
  auto text = [&](QString& out) {
    int n = 0;
    if (!byte(n) || p + n > d.size()) return false;
    QByteArray raw = d.mid(p, n);
    p += n;
    ScrambleUsers(raw);
    out = QString::fromUtf8(raw);
    return true;
  };
  // Layout: the number as two bytes, low byte first (0x01 0x01 gives 257); then name, user ID,
  // password and data directory, each as a length byte followed by that many scrambled UTF-8
  // bytes; then the status and access bytes.
  int lo = 0, hi = 0;
  if (!byte(lo) || !byte(hi)) return false;
  u.number = lo | (hi << 8);
  if (!text(u.name) || !text(u.userId) || !text(u.password) || !text(u.dataDir)) return false;
  if (!byte(u.status) || !byte(u.access)) return false;
  // Out-of-range values mean the bytes are not an account, which is how the end tag or garbage is
  // told apart from data.
  if (u.number < 1 || u.number > kMaxUserNumber || u.status > 1 || u.access > 2) return false;
  pos = p;
  return true;
}

// Files of a directory that are open as tables by someone else.
bool TableOpenElsewhere(const QString& dir) {
  const QFileInfoList entries =
      QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& fi : entries) {
    // Only .dbf tables are checked, and links are skipped, so only files that really sit in the
    // directory are opened.
    if (fi.isSymLink() || fi.suffix().compare("dbf", Qt::CaseInsensitive) != 0) continue;
    dbase::File f;
    try {
      // A file that cannot be opened, or that throws while opening, counts as not open elsewhere.
      if (!f.OpenExisting(fi.absoluteFilePath().toStdString(), true)) continue;
    } catch (const std::exception&) {
      continue;
    }
    // A lock that dbase::IsLockedByOther reports on the open-lock offset counts as the table being
    // in use.
    if (dbase::IsLockedByOther(f, dbase::lock_offsets::kOpen, dbase::LockKind::Exclusive))
      return true;
  }
  return false;
}

// Removes the plain files of a directory, links as links, and then the
// directory; what is left there (a subdirectory) keeps it.
void ClearAndRemove(const QString& dir) {
  const QFileInfoList entries = QDir(dir).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // Links are removed as links; QFile::remove does not follow them to their target.
  for (const QFileInfo& fi : entries)
    if (fi.isSymLink() || fi.isFile()) QFile::remove(fi.absoluteFilePath());
  // rmdir fails, leaving the directory in place, while anything is still inside it.
  QDir().rmdir(dir);
}

}  // namespace

// ------------------------------------------------------------------ the list

int TUserList::FindByName(const QString& name) const {
  // The match is exact and case-sensitive, and the first hit wins.
  for (int i = 0; i < Count(); ++i)
    if (At(i).name == name) return i;
  return -1;
}

int TUserList::FindByUserId(const QString& userId) const {
  for (int i = 0; i < Count(); ++i)
    if (At(i).userId == userId) return i;
  return -1;
}

QByteArray UsersFileBytes(const TUserList& list) {
  StreamWriter w;
  w.WriteListBegin();
  for (int i = 0; i < list.Count(); ++i) {
    const TUserRec& u = list.At(i);
    // ReadAccount reads these two bytes back with the low byte first.
    w.WriteRawInt16(int16_t(u.number));
    for (const QString* t : {&u.name, &u.userId, &u.password, &u.dataDir}) {
      // Each text is cut to 255 UTF-8 bytes so that its length fits the single length byte.
      QByteArray b = Utf8Cut(*t, 255);
      ScrambleUsers(b);
      w.WriteRawUInt8(uint8_t(b.size()));
      w.WriteRaw(b);
    }
    w.WriteRawUInt8(uint8_t(u.status));
    w.WriteRawUInt8(uint8_t(u.access));
  }
  w.WriteListEnd();
  return w.Bytes();
}

UsersFileState ReadUsersFileBytes(const QByteArray& d, TUserList& list) {
  list.Clear();
  // The first byte must be the list-begin tag, and an empty file counts as damaged.
  if (d.isEmpty() || d[0] != char(StreamTag::ListBegin)) return UsersFileState::Damaged;
  qsizetype pos = 1;
  while (pos < d.size()) {
    auto u = std::make_unique<TUserRec>();
    // A zero byte ends the list unless a whole account starts with it: the
    // low byte of a number such as 256.
    if (ReadAccount(d, pos, *u)) {
      // Accounts read so far stay in the list even when Damaged is returned, so callers can keep
      // working with them.
      list.Append(std::move(u));
      continue;
    }
    if (d[pos] == char(StreamTag::EndOfList))
      return pos + 1 == d.size() ? UsersFileState::Read : UsersFileState::Damaged;
    return UsersFileState::Damaged;
  }
  return UsersFileState::Damaged;  // no end of the list
}

QString UsersFilePath(const OptionStore& o) {
  // The copy under the run data root wins, and the program directory's copy is the fallback.
  // SaveUsers always writes under the root, so after one save the root copy is the one read.
  const QString inRoot = Find(o.RunDataRoot(), kUsersFileName);
  if (QFileInfo::exists(inRoot)) return inRoot;
  return Find(o.ProgramDir, kUsersFileName);
}

UsersFileState LoadUsers(TUserList& list, const OptionStore& o) {
  list.Clear();
  QFile f(UsersFilePath(o));
  // A missing file gives an empty list, not an error.
  if (!f.exists()) return list.state = UsersFileState::Missing;
  if (!f.open(QIODevice::ReadOnly)) return list.state = UsersFileState::Damaged;
  return list.state = ReadUsersFileBytes(f.readAll(), list);
}

QString KeepDamagedUsersFile(const OptionStore& o) {
  const QString file = UsersFilePath(o);
  const QString base = o.RunDataRoot() + "/" + kUsersFileName + ".damaged";
  // Tries <root>/<users file>.damaged, then .damaged2 and so on up to .damaged999.
  for (int i = 1; i < 1000; ++i) {
    const QString copy = i == 1 ? base : base + QString::number(i);
    // A dangling link reports that it does not exist, so isSymLink is checked too, and no copy is
    // written through a link.
    if (QFileInfo::exists(copy) || QFileInfo(copy).isSymLink()) continue;
    // Only the first free name is tried; a failed copy gives an empty string, and so does running
    // out of names.
    return QFile::copy(file, copy) ? copy : QString();
  }
  return {};
}

bool SaveUsers(const TUserList& list, const OptionStore& o) {
  const QString path = Find(o.RunDataRoot(), kUsersFileName);
  // Errors are reported here, so callers only check the result.
  if (WritePrivateFileWhole(path, UsersFileBytes(list))) return true;
  Msg().Error("Could not save the user accounts to \"" + QDir::toNativeSeparators(path) +
              "\"! The accounts stored before are kept.");
  return false;
}

// The number gets at least four digits: 7 gives "data0007" and 12345 gives "data12345".
QString UserDirName(int number) { return QString("data%1").arg(number, 4, 10, QChar('0')); }

int NextUserNumber(const TUserList& list) {
  // Slot n marks number n as in use; slot 0 stays false.
  std::vector<bool> used(kMaxUserNumber + 1, false);
  for (int i = 0; i < list.Count(); ++i) {
    const int n = list.At(i).number;
    if (n >= 1 && n <= kMaxUserNumber) used[size_t(n)] = true;
  }
  // Numbers whose low byte is zero (256, 512 and so on) are skipped, so no new account starts with
  // a zero byte. The result is the lowest free number, or 0 when all are taken.
  for (int n = 1; n <= kMaxUserNumber; ++n)
    if ((n & 0xFF) != 0 && !used[size_t(n)]) return n;
  return 0;
}

bool AddUser(TUserList& list, const QString& name, const QString& userId, int access, int status,
             const QString& password) {
  // Only the name is checked here; the User Account dialog checks the user ID through
  // AccountProblem before this runs.
  if (list.FindByName(name) >= 0) return false;
  const int n = NextUserNumber(list);
  if (n == 0) return false;
  auto u = std::make_unique<TUserRec>();
  u->number = n;
  u->name = name;
  u->userId = userId;
  u->password = password;
  // The directory name is derived from the number, which AccountDataDir later requires.
  u->dataDir = UserDirName(n);
  u->status = status;
  u->access = access;
  list.Append(std::move(u));
  return true;
}

void DeleteUser(TUserList& list, int index) { list.Remove(index); }

bool HasControlCharacters(const QString& text) {
  // Other_Control is the Unicode Cc category, such as tab, newline or NUL.
  for (QChar c : text)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

QString AccountProblem(const TUserList& list, int index, const QString& name,
                       const QString& userId, const QString& password) {
  if (HasControlCharacters(name) || HasControlCharacters(userId) || HasControlCharacters(password))
    return "A name, user ID or password cannot contain control characters!";
  const int byName = list.FindByName(name);
  // index is the account being edited (-1 for a new one), so its own name and ID do not count as
  // taken.
  if (byName >= 0 && byName != index) return "A user named \"" + name + "\" already exists!";
  const int byId = list.FindByUserId(userId);
  // The ID Supervisor is reserved, because CheckLogin handles it as the supervisor before it looks
  // in the list.
  if (userId == kSupervisor || (byId >= 0 && byId != index))
    return "The user ID \"" + userId + "\" is already in use!";
  // Only a new account needs a free number; an edited account keeps its own.
  if (index < 0 && NextUserNumber(list) == 0)
    return QString("No more user accounts can be added: every number up to %1 is taken!")
        .arg(kMaxUserNumber);
  return {};
}

QString AccountDataDir(const TUserRec& user, const OptionStore& o) {
  // Only the name derived from the number is accepted, ignoring case. Number 7 with dataDir
  // "DATA0007" passes, while "data0008" or a path gives an empty result, so that account gets no
  // directory at all.
  if (user.number < 1 || user.number > kMaxUserNumber ||
      user.dataDir.compare(UserDirName(user.number), Qt::CaseInsensitive) != 0)
    return {};
  return Find(o.RunDataRoot(), user.dataDir);
}

bool CreateUserDirectories(const QString& dir) {
  const bool ok = QDir().mkpath(dir) && (QFileInfo::exists(Find(dir, "BACKUP")) ||
                                         QDir().mkpath(dir + "/BACKUP"));
  if (!ok) Msg().Warning(kCouldNotCreateDir);
  return ok;
}

bool DeleteUserAndData(TUserList& list, int index, const OptionStore& o) {
  // The directory is resolved and checked before anything is removed.
  const QString dir = AccountDataDir(list.At(index), o);
  if (dir.isEmpty()) {
    Msg().Error("The data directory recorded for this account (\"" + list.At(index).dataDir +
                "\") is not its own! The account and all files are kept.");
    return false;
  }
  const QFileInfo dirInfo(dir);
  const QString backup = Find(dir, "BACKUP");
  // A link in place of the directory, or no directory at all, makes realDirs false, and BACKUP is
  // then not treated as a directory.
  const bool realDirs = !dirInfo.isSymLink() && dirInfo.isDir();
  const bool realBackup = realDirs && !QFileInfo(backup).isSymLink() && QFileInfo(backup).isDir();
  // The lock check comes before the account leaves the list, so an open table keeps both the
  // account and its files.
  if ((realDirs && TableOpenElsewhere(dir)) || (realBackup && TableOpenElsewhere(backup))) {
    Msg().Error("A table of this user is open in another copy of the program! The account and "
                "its files are kept.");
    return false;
  }
  // This removes the account from the in-memory list only; the file is written when User Accounts
  // closes.
  DeleteUser(list, index);
  if (!realDirs) {
    // A link stands where the directory should be: the link goes, never
    // what it points at.
    if (dirInfo.isSymLink()) QFile::remove(dir);
    return true;
  }
  ClearAndRemove(dir);  // its files; the directory goes once BACKUP is gone
  // A BACKUP that is a link is removed as a link.
  if (realBackup) ClearAndRemove(backup);
  else if (QFileInfo(backup).isSymLink()) QFile::remove(backup);
  // Second attempt, now that BACKUP is gone.
  QDir().rmdir(dir);
  return true;
}

// ------------------------------------------------------------------ login

LoginPrompt LoginFieldsFor(const OptionStore& o) {
  LoginPrompt p;
  // With no accounts, only the supervisor can log in: the ID is preset and hidden, and the caret
  // starts in the password field.
  if (o.UserCount == 0) {
    p.userId = kSupervisor;
    p.userIdShown = false;
    p.passwordShown = true;
    p.focusOnUserId = false;
  } else {
    p.userIdShown = true;
    // PasswordMode 1 hides the password field, and CheckLogin skips the password checks in that
    // mode.
    p.passwordShown = o.PasswordMode != 1;
    p.focusOnUserId = true;
  }
  return p;
}

LoginOutcome CheckLogin(OptionStore& o, const QString& userId, const QString& password) {
  // The session fields are reset first, so a refused login leaves the public data directory,
  // access level 1 and no supervisor.
  o.SupervisorLoggedIn = false;
  o.CurrentDbDir = o.RunDataRoot() + "/" + o.PublicDirName;
  o.AccessLevel = 1;
  if (userId == kSupervisor) {
    // The supervisor password is compared unless PasswordMode is 1.
    if (o.PasswordMode != 1 && password != o.SupervisorPassword) return LoginOutcome::Refused;
    o.SupervisorLoggedIn = true;
    o.CurrentUserId = kSupervisor;
    return LoginOutcome::Accepted;
  }
  TUserList users;
  LoadUsers(users, o);
  const int i = users.FindByUserId(userId);
  const bool damaged = users.state == UsersFileState::Damaged;
  // Account passwords are compared only in PasswordMode 0.
  if (i < 0 || (o.PasswordMode == 0 && users.At(i).password != password)) {
    // The damage is mentioned only on refusal, since the account asked for may lie past it.
    if (damaged) Msg().Error(kDamagedAtLogin);
    return LoginOutcome::Refused;
  }
  const TUserRec& u = users.At(i);
  QString dir = AccountDataDir(u, o);
  if (dir.isEmpty()) {
    Msg().Error(kBadDataDir);
    return LoginOutcome::Refused;
  }
  o.CurrentUserId = u.userId;
  o.CurrentDbDir = dir;
  // A nonzero PublicAccess overrides the account. Otherwise the stored access 0..2 becomes level
  // 1..3; for example, Read Only (1) gives 2.
  o.AccessLevel = o.PublicAccess != 0 ? o.PublicAccess : u.access + 1;
  // An inactive account still fills the session fields; the caller gets NotActive and decides.
  return u.status == 1 ? LoginOutcome::NotActive : LoginOutcome::Accepted;
}

LoginOutcome Login(OptionStore& o, const QString& caption) {
  LoginPrompt p = LoginFieldsFor(o);
  p.caption = caption;
  const std::optional<LoginTexts> typed = Msg().LoginQuery(p);
  // Cancel counts as a refusal.
  if (!typed) return LoginOutcome::Refused;
  // When the user ID is hidden, the preset ID (Supervisor) is used.
  return CheckLogin(o, p.userIdShown ? typed->userId : p.userId, typed->password);
}

bool StartupLogin(OptionStore& o, const std::function<bool()>& ending) {
  const LoginOutcome outcome = Login(o);
  if (outcome == LoginOutcome::Accepted) {
    // A user's data directory and its BACKUP are made at login when either is missing. The
    // supervisor works in the public directory that CheckLogin set.
    if (!o.SupervisorLoggedIn &&
        !(QFileInfo(o.CurrentDbDir).isDir() && QFileInfo::exists(Find(o.CurrentDbDir, "BACKUP"))))
      CreateUserDirectories(o.CurrentDbDir);
    return true;
  }
  // Ended from outside while the dialog was open: no one is there to read.
  if (ending && ending()) return false;
  // NotActive and Refused get different messages, even though CheckLogin has already filled the
  // session fields for NotActive.
  Msg().Error(outcome == LoginOutcome::NotActive ? kAccountDisabled : kIncorrectLogin);
  return false;
}

bool SecurityCheck(OptionStore& o) {
  // The check passes without a prompt when passwords are off or the supervisor has none.
  if (o.PasswordMode == 1 || o.SupervisorPassword.isEmpty()) return true;
  // CheckLogin overwrites the session, so it is saved here and restored whatever the result; the
  // check never changes who is logged in.
  const bool supervisor = o.SupervisorLoggedIn;
  const QString user = o.CurrentUserId, dir = o.CurrentDbDir;
  const int access = o.AccessLevel;
  const bool passed = Login(o, "Security Check") == LoginOutcome::Accepted;
  o.SupervisorLoggedIn = supervisor;
  o.CurrentUserId = user;
  o.CurrentDbDir = dir;
  o.AccessLevel = access;
  return passed;
}

// ------------------------------------------------------------------ password

void ChangePassword(OptionStore& o, const PasswordAsk& ask) {
  TUserList users;
  int index = -1;
  QString current;
  // The supervisor's password lives in the system options, and an account's password lives in the
  // users file.
  if (o.SupervisorLoggedIn) {
    current = o.SupervisorPassword;
  } else {
    LoadUsers(users, o);
    // Saving a damaged list would lose the accounts after the damage.
    if (users.state == UsersFileState::Damaged) {
      Msg().Error("The user account file \"users.lst\" is damaged, so the password cannot be "
                  "changed. Please, contact the System Supervisor.");
      return;
    }
    index = users.FindByUserId(o.CurrentUserId);
    if (index < 0) {
      Msg().Error("Your account is no longer in \"users.lst\"! Please, contact the System "
                  "Supervisor.");
      return;
    }
    current = users.At(index).password;
  }
  // An empty current password skips the old-password step.
  if (!current.isEmpty()) {
    const std::optional<QString> old = ask("Enter Your Old Password:");
    if (!old) return;
    if (*old != current) {
      Msg().Error("Wrong Password!");
      return;
    }
  }
  const std::optional<QString> first = ask("Enter New Password:");
  if (!first) return;
  const std::optional<QString> second = ask("Reenter New Password:");
  if (!second) return;
  if (*first != *second) {
    Msg().Error("Reentered Password is different!");
    return;
  }
  // The same rule AccountProblem applies to names, IDs and passwords in the account dialog.
  if (HasControlCharacters(*first)) {
    Msg().Error("A password cannot contain control characters!");
    return;
  }
  // Written at once, so that no other copy's end can put the old one back.
  if (o.SupervisorLoggedIn) {
    o.SupervisorPassword = *first;
    // When the save fails, the in-memory password goes back to the old one.
    if (!o.SaveSystemOptions()) {
      o.SupervisorPassword = current;
      return;
    }
  } else {
    users.At(index).password = *first;
    // SaveUsers reports its own error.
    if (!SaveUsers(users, o)) return;
  }
  Msg().Information("New Password accepted!");
  // Mode 1 means the password system is off. Setting 0 turns it on for the next start, and only in
  // that case are the system options saved again.
  if (o.PasswordMode == 1 &&
      Msg().Confirm("Do you want to activate the Password System next time you start the program?")) {
    o.PasswordMode = 0;
    o.SaveSystemOptions();
  }
}

}  // namespace quillary
