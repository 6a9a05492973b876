/*
 * Builds the account dialogs in code and ties their buttons to the account rules of users.cpp. The
 * login and password prompts are modal one-shot dialogs: their static Execute or Ask returns the
 * typed text, or nullopt on any dismissal. The User Accounts dialog holds its own copy of the
 * account list. It loads the list when built, and Edit, New and Delete change it in memory through
 * the User Account dialog. It writes the list back once, in done(). New and Delete act on the disk
 * at once by making or removing directories, while the list file waits until the dialog closes.
 */
#include "shell/ui/user_dialogs.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "shell/options.h"
#include "shell/ui/qt_messages.h"

namespace quillary {

namespace {

QPushButton* HelpButton(QWidget* parent, int topic) {
  auto* b = new QPushButton("&Help", parent);
  // With autoDefault off, the button never becomes the dialog's default when it takes focus, so
  // Enter keeps going to "&OK".
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, [topic] { ShowHelpTopic(topic); });
  return b;
}

// The row under each of these dialogs: "&OK" (the default), "&Cancel" and,
// with a topic, "&Help", kept to the right.
QHBoxLayout* ButtonRow(QDialog* dlg, QPushButton*& ok, QPushButton*& cancel, int helpTopic = 0) {
  // OK is left unconnected here; each dialog wires it itself, so TUserAccountDlg can check the
  // fields before accepting.
  ok = new QPushButton("&OK", dlg);
  ok->setObjectName("OKBtn");
  // As the default button, it is pressed by Enter in any field.
  ok->setDefault(true);
  cancel = new QPushButton("&Cancel", dlg);
  cancel->setObjectName("CancelBtn");
  cancel->setAutoDefault(false);
  // Escape and the close box also go through reject, so they end the dialog the same way as
  // Cancel.
  QObject::connect(cancel, &QPushButton::clicked, dlg, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  // A topic of 0 leaves the Help button out.
  if (helpTopic) row->addWidget(HelpButton(dlg, helpTopic));
  return row;
}

}  // namespace

// ------------------------------------------------------------------ TLoginDlg

TLoginDlg::TLoginDlg(const LoginPrompt& prompt, QWidget* parent)
    : QDialog(parent), focusOnUserId_(prompt.focusOnUserId) {
  setWindowTitle(prompt.caption);
  auto* form = new QFormLayout;
  UserID_Ed_ = new QLineEdit(prompt.userId, this);
  UserID_Ed_->setObjectName("UserID_Ed");
  // The same 10 and 20 limits as in TUserAccountDlg, so IDs and passwords entered there can be
  // typed here.
  UserID_Ed_->setMaxLength(10);
  Password_Ed_ = new QLineEdit(this);
  Password_Ed_->setObjectName("Password_Ed");
  Password_Ed_->setMaxLength(20);
  Password_Ed_->setEchoMode(QLineEdit::Password);
  UserID_Lbl_ = new QLabel("User ID:", this);
  UserID_Lbl_->setBuddy(UserID_Ed_);
  Password_Lbl_ = new QLabel("Password:", this);
  Password_Lbl_->setBuddy(Password_Ed_);
  form->addRow(UserID_Lbl_, UserID_Ed_);
  form->addRow(Password_Lbl_, Password_Ed_);
  // Hidden rows still exist, so Texts() reads both edits whatever is shown; Login decides which
  // user ID counts.
  form->setRowVisible(0, prompt.userIdShown);
  form->setRowVisible(1, prompt.passwordShown);

  auto* buttons = ButtonRow(this, OKBtn_, CancelBtn_);
  connect(OKBtn_, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(buttons);
  setMinimumWidth(280);
}

LoginTexts TLoginDlg::Texts() const { return {UserID_Ed_->text(), Password_Ed_->text()}; }

void TLoginDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // It comes up beside the start-up splash and must be the one typed into.
  raise();
  // activateWindow brings keyboard focus to the dialog's window, and setFocus then picks the
  // field. The user ID gets the caret only when it was asked for and its row is shown; otherwise
  // the password field gets it, as when only the supervisor can log in.
  activateWindow();
  (focusOnUserId_ && UserID_Ed_->isVisible() ? UserID_Ed_ : Password_Ed_)->setFocus();
}

std::optional<LoginTexts> TLoginDlg::Execute(const LoginPrompt& prompt, QWidget* parent) {
  TLoginDlg dlg(prompt, parent);
  // exec() returns Accepted only through accept(), which only "&OK" calls here.
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.Texts();
}

// --------------------------------------------------------------- TPasswordDlg

TPasswordDlg::TPasswordDlg(const QString& label, QWidget* parent) : QDialog(parent) {
  setWindowTitle("Password Dialog");
  Prompt_Lbl_ = new QLabel(label, this);
  Password_Ed_ = new QLineEdit(this);
  Password_Ed_->setObjectName("Password_Ed");
  Password_Ed_->setMaxLength(20);
  Password_Ed_->setEchoMode(QLineEdit::Password);
  Prompt_Lbl_->setBuddy(Password_Ed_);
  auto* buttons = ButtonRow(this, OKBtn_, CancelBtn_, kHelpTopic);
  connect(OKBtn_, &QPushButton::clicked, this, &QDialog::accept);
  auto* top = new QVBoxLayout(this);
  top->addWidget(Prompt_Lbl_);
  top->addWidget(Password_Ed_);
  top->addLayout(buttons);
  setMinimumWidth(300);
}

std::optional<QString> TPasswordDlg::Ask(const QString& label, QWidget* parent) {
  TPasswordDlg dlg(label, parent);
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  // Any dismissal gives nullopt; an empty password after OK comes back as an empty string.
  return dlg.Password_Ed()->text();
}

void RunChangePassword(QWidget* parent) {
  // ChangePassword runs the steps and calls the lambda once per prompt, so each step opens a fresh
  // Password Dialog labelled with that step's question, such as "Enter New Password:".
  ChangePassword(Opt(), [parent](const QString& label) { return TPasswordDlg::Ask(label, parent); });
}

// ------------------------------------------------------------ TUserAccountDlg

TUserAccountDlg::TUserAccountDlg(const TUserList& list, int index, QWidget* parent)
    : QDialog(parent), list_(list), index_(index) {
  setWindowTitle("User Account");
  // A max of 0 keeps QLineEdit's own limit. Only the data directory uses it, and that field is
  // read-only because its name follows from the account number.
  auto edit = [this](const char* name, int max) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    if (max) e->setMaxLength(max);
    return e;
  };
  Name_Ed_ = edit("Name_Ed", 40);
  UserID_Ed_ = edit("UserID_Ed", 10);
  // As long as the user's own change allows, so editing never cuts one.
  Password_Ed_ = edit("Password_Ed", 20);
  DataDir_Ed_ = edit("DataDir_Ed", 0);
  DataDir_Ed_->setReadOnly(true);
  auto* form = new QFormLayout;
  form->addRow("Name:", Name_Ed_);
  form->addRow("User ID:", UserID_Ed_);
  form->addRow("Password:", Password_Ed_);
  form->addRow("Data Directory:", DataDir_Ed_);

  // Each radio button's id in the group is its position in `items`, which is also the stored
  // value: access 0 Read and Write, 1 Read Only, 2 None; status 0 Active, 1 Not Active. These
  // ranges match the checks in ReadAccount.
  auto group = [this](const QString& title, const QStringList& items, QButtonGroup*& grp) {
    auto* box = new QGroupBox(title, this);
    auto* lay = new QVBoxLayout(box);
    grp = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
      auto* r = new QRadioButton(items[i], box);
      grp->addButton(r, i);
      lay->addWidget(r);
    }
    return box;
  };
  auto* accessBox = group("Public Files Access Rights", {"Read and Write", "Read Only", "None"}, Access_Grp_);
  auto* statusBox = group("Current Status", {"Active", "Not Active"}, Status_Grp_);
  auto* groups = new QHBoxLayout;
  groups->addWidget(accessBox);
  groups->addWidget(statusBox);

  auto* buttons = ButtonRow(this, OKBtn_, CancelBtn_, kHelpTopic);
  connect(OKBtn_, &QPushButton::clicked, this, &TUserAccountDlg::OKBtnClick);
  auto* top = new QVBoxLayout(this);
  top->addLayout(form);
  top->addLayout(groups);
  top->addLayout(buttons);

  // A new account has no number yet, so it has no data directory to show; AddUser names it later.
  if (index < 0) {
    form->setRowVisible(DataDir_Ed_, false);
    Access_Grp_->button(0)->setChecked(true);
    Status_Grp_->button(0)->setChecked(true);
  } else {
    const TUserRec& u = list.At(index);
    Name_Ed_->setText(u.name);
    UserID_Ed_->setText(u.userId);
    Password_Ed_->setText(u.password);
    DataDir_Ed_->setText(u.dataDir);
    // button() gives null for an id outside the group, so an out-of-range stored value leaves the
    // group unchecked, and Access() or Status() then reads 0.
    if (auto* b = Access_Grp_->button(u.access)) b->setChecked(true);
    if (auto* b = Status_Grp_->button(u.status)) b->setChecked(true);
  }
}

QString TUserAccountDlg::Name() const { return Name_Ed_->text(); }
QString TUserAccountDlg::UserId() const { return UserID_Ed_->text(); }
QString TUserAccountDlg::Password() const { return Password_Ed_->text(); }
// checkedId() is -1 when nothing is checked; max turns that into 0, the first option.
int TUserAccountDlg::Access() const { return std::max(0, Access_Grp_->checkedId()); }
int TUserAccountDlg::Status() const { return std::max(0, Status_Grp_->checkedId()); }

QRadioButton* TUserAccountDlg::AccessBtn(int access) const {
  // Every button put in these groups is a QRadioButton, so the cast holds; the result is null for
  // an id outside the group.
  return static_cast<QRadioButton*>(Access_Grp_->button(access));
}
QRadioButton* TUserAccountDlg::StatusBtn(int status) const {
  return static_cast<QRadioButton*>(Status_Grp_->button(status));
}

void TUserAccountDlg::OKBtnClick() {
  // An empty name or user ID just leaves the dialog open, with no message.
  if (Name().isEmpty() || UserId().isEmpty()) return;
  // list_ and index_ let the check skip the account's own entry, so an unchanged name or ID does
  // not count as taken.
  const QString problem = AccountProblem(list_, index_, Name(), UserId(), Password());
  if (!problem.isEmpty()) {
    Msg().Error(problem);
    return;
  }
  accept();
}

// ----------------------------------------------------------- TUserAccountsDlg

TUserAccountsDlg::TUserAccountsDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle("User Accounts");
  // By default the account dialog runs through a modal exec(). EditBtnClick and NewBtnClick only
  // test whether the result equals QDialog::Accepted.
  runAccountDialog = [](TUserAccountDlg& d) { return d.exec(); };
  auto* label = new QLabel("User List:", this);
  User_Lst_ = new QListWidget(this);
  User_Lst_->setObjectName("User_Lst");
  label->setBuddy(User_Lst_);
  auto button = [this](const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  EditBtn_ = button("&Edit", "EditBtn");
  NewBtn_ = button("&New", "NewBtn");
  DeleteBtn_ = button("&Delete", "DeleteBtn");
  CloseBtn_ = button("&Close", "CloseBtn");
  connect(EditBtn_, &QPushButton::clicked, this, &TUserAccountsDlg::EditBtnClick);
  connect(User_Lst_, &QListWidget::itemDoubleClicked, this, &TUserAccountsDlg::EditBtnClick);
  connect(NewBtn_, &QPushButton::clicked, this, &TUserAccountsDlg::NewBtnClick);
  connect(DeleteBtn_, &QPushButton::clicked, this, &TUserAccountsDlg::DeleteBtnClick);
  // Close ends the dialog through accept, and Escape and the close box end it through reject; both
  // paths pass through done().
  connect(CloseBtn_, &QPushButton::clicked, this, &QDialog::accept);
  auto* side = new QVBoxLayout;
  for (QPushButton* b : {EditBtn_, NewBtn_, DeleteBtn_, CloseBtn_}) side->addWidget(b);
  side->addWidget(HelpButton(this, kHelpTopic));
  side->addStretch();
  auto* left = new QVBoxLayout;
  left->addWidget(label);
  left->addWidget(User_Lst_);
  auto* top = new QHBoxLayout(this);
  top->addLayout(left, 1);
  top->addLayout(side);
  resize(360, 260);

  OptionStore& o = Opt();
  // A damaged file still yields the accounts read before the damage. A copy is kept now, because
  // done() will save only that readable part over it.
  if (LoadUsers(users_, o) == UsersFileState::Damaged) {
    const QString copy = KeepDamagedUsersFile(o);
    Msg().Warning("The user account file \"users.lst\" is damaged: only the accounts stored before "
                  "the damage could be read, and only they will be saved." +
                  (copy.isEmpty() ? QString(" No copy of the damaged file could be kept!")
                                  : " A copy of the damaged file is kept as \"" + copy + "\"."));
  }
  // An empty selection text falls back to the first row.
  Fill({});
}

void TUserAccountsDlg::Fill(const QString& select) {
  QStringList names;
  for (int i = 0; i < users_.Count(); ++i) names << users_.At(i).name;
  // Sorted without regard to case, so "bob" comes after "Alice". The list shows names only, so
  // rows are matched back to accounts by name.
  names.sort(Qt::CaseInsensitive);
  User_Lst_->clear();
  User_Lst_->addItems(names);
  // indexOf is case-sensitive. With no match the first row is selected, or none when the list is
  // empty.
  const int row = names.indexOf(select);
  User_Lst_->setCurrentRow(row >= 0 ? row : (names.isEmpty() ? -1 : 0));
}

void TUserAccountsDlg::EditBtnClick() {
  QListWidgetItem* item = User_Lst_->currentItem();
  if (!item) return;
  // AddUser and AccountProblem both refuse a name already in the list, so a name finds a single
  // account.
  const int index = users_.FindByName(item->text());
  if (index < 0) return;
  TUserAccountDlg dlg(users_, index, this);
  if (runAccountDialog(dlg) != QDialog::Accepted) return;
  // The number and data directory are left as they are, so editing never moves an account's files.
  TUserRec& u = users_.At(index);
  u.name = dlg.Name();
  u.userId = dlg.UserId();
  u.password = dlg.Password();
  u.access = dlg.Access();
  u.status = dlg.Status();
  // Reselects the edited account by its possibly new name after the list is sorted again.
  Fill(u.name);
}

void TUserAccountsDlg::NewBtnClick() {
  TUserAccountDlg dlg(users_, -1, this);
  if (runAccountDialog(dlg) != QDialog::Accepted) return;
  // AddUser refuses a name already present, or any account when no number is free; OKBtnClick
  // checks both too, and on refusal nothing changes.
  if (!AddUser(users_, dlg.Name(), dlg.UserId(), dlg.Access(), dlg.Status(), dlg.Password())) return;
  // AddUser appends, so the new account is the last entry, with its dataDir already set from its
  // number.
  const TUserRec& u = users_.At(users_.Count() - 1);
  // The directories are made now, although the account reaches the file only when this dialog
  // closes.
  CreateUserDirectories(Opt().RunDataRoot() + "/" + u.dataDir);
  Fill(u.name);
}

void TUserAccountsDlg::DeleteBtnClick() {
  QListWidgetItem* item = User_Lst_->currentItem();
  if (!item) return;
  const int index = users_.FindByName(item->text());
  if (index < 0) return;
  // Two steps: a yes/no box, then the typed YES.
  if (!Msg().Confirm("Delete Selected User and his Data?")) return;
  if (!Msg().TypedConfirmation("Confirm User Deletion", "Type in YES:")) return;
  // When the deletion is refused, the account and the list stay as they were; on success the first
  // row is selected.
  if (DeleteUserAndData(users_, index, Opt())) Fill({});
}

void TUserAccountsDlg::done(int r) {
  // Closed any way, the list is saved once.
  if (!saved_) {
    // Set before saving, so any later call to done() saves nothing more.
    saved_ = true;
    SaveUsers(users_, Opt());
  }
  QDialog::done(r);
}

void RunUserAccounts(QWidget* parent) {
  // All saving happens inside done(), before exec() returns.
  TUserAccountsDlg dlg(parent);
  dlg.exec();
}

}  // namespace quillary
