// The filter dialogs: "Set Filter" over the process-wide condition list, the
// field filter dialog for one condition, "Load Filter Template", and the
// value field that accepts only a set of characters.
#pragma once

#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QSet>
#include <functional>
#include <optional>

#include "tables/tindex.h"

class QButtonGroup;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace quillary {

class TDateEdit;
class TTemplateList;

namespace selection {

class TFilterList;

// A one-line value field limited to `ValidChars` ("['0'..'9','.']"; "[]"
// means every character).
class TFilterEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TFilterEdit(QWidget* parent = nullptr);
  void SetValidChars(const QString& set);
  const QString& ValidChars() const { return validChars_; }
  bool Accepts(QChar c) const;

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  QString validChars_ = "[]";
  bool all_ = true;
  QSet<QChar> chars_;
};

class TLoadFilterTemplateDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 100;
  explicit TLoadFilterTemplateDlg(TTemplateList& list, QWidget* parent = nullptr);
  QString SelectedFileName() const;
  QListWidget* Templates_Lst() const { return list_lst_; }
  QPushButton* DeleteBtn() const { return deleteBtn_; }
  QPushButton* OKBtn() const { return okBtn_; }

 private:
  void Fill(int select);
  TTemplateList& list_;
  QListWidget* list_lst_;
  QPushButton *okBtn_, *deleteBtn_;
};

class TFieldFilterDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 85;
  // Over condition `index` of `list`.
  TFieldFilterDlg(TFilterList& list, int index, QWidget* parent = nullptr);

  QButtonGroup* IsGroup() const { return is_; }
  QLineEdit* Value1() const { return value1_; }
  QLineEdit* Value2() const { return value2_; }
  TDateEdit* Date1() const { return date1_; }
  TDateEdit* Date2() const { return date2_; }
  QLabel* Word() const { return word_; }
  QLabel* AndLabel() const { return and_; }
  QPlainTextEdit* Lines() const { return lines_; }
  QPushButton* RemoveBtn() const { return removeBtn_; }
  QPushButton* ThirdBtn() const { return thirdBtn_; }  // "&Populate" / "&Add"; null otherwise
  QPushButton* OKBtn() const { return okBtn_; }
  // The calendar "&Add" runs; returns the chosen date or nothing (cancelled).
  std::function<std::optional<QDate>()> pickDate;

 private:
  void OperatorChanged();
  void OkClick();
  void RemoveLine();
  void Populate();
  void AddDates();
  void SetDateFormat(int index);
  QString Text1() const;
  QString Text2() const;

  TFilterList& list_;
  int index_;
  int kind_;
  QButtonGroup* is_;
  QLineEdit *value1_ = nullptr, *value2_ = nullptr;
  TDateEdit *date1_ = nullptr, *date2_ = nullptr;
  QLabel *word_, *and_;
  QPlainTextEdit* lines_;
  QPushButton *removeBtn_, *thirdBtn_ = nullptr, *okBtn_;
  QWidget* filler_;
};

class TSetFilterDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 23;
  TSetFilterDlg(TFilterList& list, tables::FilterState state, QWidget* parent = nullptr);

  bool Applied() const { return applied_; }
  tables::FilterState Scope() const;

  QListWidget* AllFields() const { return all_; }
  QListWidget* UsedFields() const { return used_; }
  QPushButton* AddBtn() const { return addBtn_; }
  QPushButton* RemoveBtn() const { return removeBtn_; }
  QPushButton* RemoveAllBtn() const { return removeAllBtn_; }
  QPushButton* EditBtn() const { return editBtn_; }
  QPushButton* LoadBtn() const { return loadBtn_; }
  QPushButton* SaveBtn() const { return saveBtn_; }
  QPushButton* ApplyBtn() const { return applyBtn_; }
  QPushButton* OKBtn() const { return okBtn_; }
  QButtonGroup* ScopeGroup() const { return scope_; }

  // How the field dialog and the template dialog are run (tests script them).
  std::function<void(TFieldFilterDlg&)> runFieldDialog;
  std::function<QString(TLoadFilterTemplateDlg&)> runLoadDialog;

  void AddClick();
  void RemoveClick();
  void RemoveAllClick();
  void EditClick();
  void LoadClick();
  void SaveClick();

 private:
  void FillUsed(int select);
  void UpdateButtons();
  QString LabelOf(int pos) const;

  TFilterList& list_;
  bool applied_ = false;
  QListWidget *all_, *used_;
  QPushButton *addBtn_, *removeBtn_, *removeAllBtn_, *editBtn_, *loadBtn_, *saveBtn_, *applyBtn_, *okBtn_;
  QButtonGroup* scope_;
};

// "Save Filter As Template": asks the name and adds the template; false when
// cancelled or refused.
bool SaveFilterAsTemplate();

}  // namespace selection
}  // namespace quillary
