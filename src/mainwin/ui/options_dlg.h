// "Options": the eight pages over a TOptionsModel. The dialog only shows
// and forwards; what is stored, and when, is the model's.
#pragma once

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

#include "mainwin/options_rules.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace quillary {

class TColorGrid;
class TDirEdit;

class TOptionsDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TOptionsDlg(TOptionsModel& model, QWidget* parent = nullptr);

  // Choices of other dialogs, replaceable by tests: the label template's
  // content file (empty: cancelled), a font (nullopt: cancelled), and
  // whether a colour template was loaded.
  std::function<QString()> chooseLabelTemplate;
  std::function<std::optional<QFont>(const QFont&)> chooseFont;
  std::function<bool()> loadColorTemplate;

  QTabWidget* Pages() const { return pages_; }
  // A radio group by its control name ("LetterTabs_GB").
  QButtonGroup* Group(const QString& name) const;
  QPushButton* PreviousBtn() const { return prevBtn_; }
  QPushButton* NextBtn() const { return nextBtn_; }
  QPushButton* CloseBtn() const { return closeBtn_; }

  void accept() override;
  // Esc and the window frame: nothing stored, the colours put back.
  void reject() override;

 private:
  QWidget* BuildUserInterface();
  QWidget* BuildModem();
  QWidget* BuildData();
  QWidget* BuildDate();
  QWidget* BuildColors();
  QWidget* BuildFonts();
  QWidget* BuildSecurity();
  QWidget* BuildUsers();
  QButtonGroup* Radio(QWidget* parent, const QString& name, const QString& caption, const QStringList& items,
                      int value, std::function<void(int)> set, int columns = 1);
  void PageChanged(int page);
  void UpdatePageButtons();
  void ShowModem();
  void ShowLabels(int select);
  void ShowDateField(int i);
  void ShowElement(int n);
  void ShowFont();
  void ShowUsers();

  TOptionsModel& m_;
  QTabWidget* pages_ = nullptr;
  int shownPage_ = 0;
  bool revertingPage_ = false;
  std::vector<std::pair<QString, QButtonGroup*>> groups_;
  QPushButton* prevBtn_ = nullptr;
  QPushButton* nextBtn_ = nullptr;
  QPushButton* closeBtn_ = nullptr;
  // Modem
  QComboBox* ModemCB_ = nullptr;
  QLineEdit* ConfigEd_ = nullptr;
  QLineEdit* InitEd_ = nullptr;
  QLineEdit* HangupEd_ = nullptr;
  // Data
  QListWidget* Labels_Lst_ = nullptr;
  QLineEdit* Label_Ed_ = nullptr;
  // Date
  QButtonGroup* dateFields_ = nullptr;
  QButtonGroup* dateFormat_ = nullptr;
  QWidget* dateFieldsBox_ = nullptr;
  QWidget* dateFormatBox_ = nullptr;
  int dateField_ = 0;
  // Colors
  QListWidget* Elements_Lst_ = nullptr;
  TColorGrid* Color_Lst_ = nullptr;
  // Fonts
  QComboBox* FontComponent_CB_ = nullptr;
  QLineEdit* FontEd_ = nullptr;
  QLineEdit* StyleEd_ = nullptr;
  QLineEdit* SizeEd_ = nullptr;
  // Security and users
  TDirEdit* DataDir_Ed_ = nullptr;
  QWidget* accessBox_ = nullptr;
  QPushButton* UserAccts_Btn_ = nullptr;
};

}  // namespace quillary
