// The account dialogs: "Login" (also the "Security Check"), the "Password
// Dialog" of the password change, "User Account" and the "User Accounts"
// list the options dialog opens. The rules live in shell/users.h.
#pragma once

#include <QDialog>
#include <optional>

#include "shell/messages.h"
#include "shell/users.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace quillary {

class TLoginDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TLoginDlg(const LoginPrompt& prompt, QWidget* parent = nullptr);
  LoginTexts Texts() const;
  // Runs the dialog; nullopt for "&Cancel" (Escape and the close box too).
  static std::optional<LoginTexts> Execute(const LoginPrompt& prompt, QWidget* parent = nullptr);

  QLineEdit* UserID_Ed() const { return UserID_Ed_; }
  QLineEdit* Password_Ed() const { return Password_Ed_; }
  QLabel* UserID_Lbl() const { return UserID_Lbl_; }
  QLabel* Password_Lbl() const { return Password_Lbl_; }
  QPushButton* OKBtn() const { return OKBtn_; }
  QPushButton* CancelBtn() const { return CancelBtn_; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool focusOnUserId_;
  QLineEdit* UserID_Ed_;
  QLineEdit* Password_Ed_;
  QLabel* UserID_Lbl_;
  QLabel* Password_Lbl_;
  QPushButton* OKBtn_;
  QPushButton* CancelBtn_;
};

// One password, shown as "*", under the label the step asks with.
class TPasswordDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 27;
  explicit TPasswordDlg(const QString& label, QWidget* parent = nullptr);
  static std::optional<QString> Ask(const QString& label, QWidget* parent = nullptr);

  QLabel* Prompt_Lbl() const { return Prompt_Lbl_; }
  QLineEdit* Password_Ed() const { return Password_Ed_; }
  QPushButton* OKBtn() const { return OKBtn_; }
  QPushButton* CancelBtn() const { return CancelBtn_; }

 private:
  QLabel* Prompt_Lbl_;
  QLineEdit* Password_Ed_;
  QPushButton* OKBtn_;
  QPushButton* CancelBtn_;
};

// The main window's "Password" command: the password change of the
// logged-in user through the "Password Dialog".
void RunChangePassword(QWidget* parent);

// "User Account": a new account (no data directory shown, "Active" and
// "Read and Write") or an existing one to edit. "&OK" stays open on an
// empty name or user ID, and on any account check that fails.
class TUserAccountDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 111;
  // `index` is the account edited in `list`, -1 for a new one.
  TUserAccountDlg(const TUserList& list, int index, QWidget* parent = nullptr);

  QString Name() const;
  QString UserId() const;
  QString Password() const;
  int Access() const;
  int Status() const;

  QLineEdit* Name_Ed() const { return Name_Ed_; }
  QLineEdit* UserID_Ed() const { return UserID_Ed_; }
  QLineEdit* Password_Ed() const { return Password_Ed_; }
  QLineEdit* DataDir_Ed() const { return DataDir_Ed_; }
  QRadioButton* AccessBtn(int access) const;
  QRadioButton* StatusBtn(int status) const;
  QPushButton* OKBtn() const { return OKBtn_; }
  QPushButton* CancelBtn() const { return CancelBtn_; }

 private:
  void OKBtnClick();

  const TUserList& list_;
  int index_;
  QLineEdit* Name_Ed_;
  QLineEdit* UserID_Ed_;
  QLineEdit* Password_Ed_;
  QLineEdit* DataDir_Ed_;
  QButtonGroup* Access_Grp_;
  QButtonGroup* Status_Grp_;
  QPushButton* OKBtn_;
  QPushButton* CancelBtn_;
};

// "User Accounts": the list loaded on opening and saved on closing.
class TUserAccountsDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 110;
  explicit TUserAccountsDlg(QWidget* parent = nullptr);

  // How the account dialog is run (tests fill it in and accept it).
  std::function<int(TUserAccountDlg&)> runAccountDialog;

  QListWidget* User_Lst() const { return User_Lst_; }
  QPushButton* EditBtn() const { return EditBtn_; }
  QPushButton* NewBtn() const { return NewBtn_; }
  QPushButton* DeleteBtn() const { return DeleteBtn_; }
  QPushButton* CloseBtn() const { return CloseBtn_; }
  const TUserList& Users() const { return users_; }

  void done(int r) override;

 private:
  void Fill(const QString& select);
  void EditBtnClick();
  void NewBtnClick();
  void DeleteBtnClick();

  TUserList users_;
  QListWidget* User_Lst_;
  QPushButton* EditBtn_;
  QPushButton* NewBtn_;
  QPushButton* DeleteBtn_;
  QPushButton* CloseBtn_;
  bool saved_ = false;
};

// What the options dialog's "&User Accounts" runs.
void RunUserAccounts(QWidget* parent);

}  // namespace quillary
