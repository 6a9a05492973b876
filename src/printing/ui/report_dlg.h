// "Print Report": the designer of the current report definition, with the
// fields to include and their widths, the report options, page, font and
// title; it saves and loads report templates, picks the printer and starts
// the report job.
#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "printing/included_fields.h"
#include "printing/report_job.h"
#include "printing/report_rec.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QFont;

namespace quillary::printing {

class TNumberEdit;
class TPagePicture;
class TRadioGroup;

// The font and colour choices as the designer asks for them; tests replace
// them. Null: Qt's font and colour dialogs.
struct FontChoice {
  QString name;
  uint8_t style = 0;
  int size = 10;
};
using FontChooser = std::function<std::optional<FontChoice>(const FontChoice& initial, QWidget* parent)>;
using ColorChooser = std::function<std::optional<uint32_t>(uint32_t initial, QWidget* parent)>;
void SetFontChooser(FontChooser chooser);
void SetColorChooser(ColorChooser chooser);

class TReportDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 24;
  // `labels`: the names of the 17 user fields; `classes`: their kinds in the
  // open database (empty when it has no fields). One-record mode prints the
  // record at `recordPosition` (-1: the edit table's current record).
  TReportDlg(TReportRec& current, const QStringList& labels, std::vector<FieldClass> classes, bool oneRecord,
             int64_t recordPosition = -1, QWidget* parent = nullptr);

  void done(int r) override;

  // The dialog's values into the definition (what closing does).
  void WriteControls();
  PageValues Page() const;
  const IncludedFields& Included() const { return included_; }

  // Controls, by their names.
  QTabWidget* PageControl1() const { return PageControl1_; }
  QPushButton* Button(const QString& name) const;
  QListWidget* ListBox1() const { return ListBox1_; }
  QListWidget* ListBox2() const { return ListBox2_; }
  TRadioGroup* Group(const QString& name) const;
  QLineEdit* Edit(const QString& name) const;
  QLabel* WidthLabel() const { return WidthLbl_; }
  TPagePicture* OrientationPicture() const { return OrientImg_; }
  TPagePicture* PaperPicture() const { return PaperImg_; }

 private:
  void Build();
  QWidget* BuildFieldsTab();
  QWidget* BuildOptionsTab();
  QWidget* BuildPageTab();
  QWidget* BuildFontsTab();
  QWidget* BuildTitleTab();
  void LoadControls();
  void ShowFont();
  void FillIncluded(int select);
  void UpdateButtons();
  void UpdateNavigation();
  void ShowWidth();
  void ApplyPaperSize(int item);
  void UnitsChanged(int units);
  void LayoutChanged(int layout);

  void IncludeBtnClick();
  void InLineBtnClick();
  void IncAllBtnClick();
  void ExcludeBtnClick();
  void ExAllBtnClick();
  void MoveUpBtnClick();
  void MoveDownBtnClick();
  void FieldWidthEdChange(const QString& text);
  void FontBtnClick();
  void ColorBtnClick();
  void SaveBtnClick();
  void LoadBtnClick();
  void StartJob(bool preview);

  TReportRec& current_;
  QStringList labels_;
  IncludedFields included_;
  bool oneRecord_;
  int64_t recordPosition_;
  bool loading_ = false;
  int units_ = 0;  // the units the edits are in now
  FontChoice font_;
  uint32_t color_ = 0;

  QTabWidget* PageControl1_ = nullptr;
  std::vector<QPushButton*> buttons_;
  std::vector<TRadioGroup*> groups_;
  std::vector<QLineEdit*> edits_;
  QListWidget* ListBox1_ = nullptr;
  QListWidget* ListBox2_ = nullptr;
  QLabel* WidthLbl_ = nullptr;
  TNumberEdit* FieldWidthEd_ = nullptr;
  TNumberEdit* LeftEd_ = nullptr;
  TNumberEdit* RightEd_ = nullptr;
  TNumberEdit* TopEd_ = nullptr;
  TNumberEdit* BottomEd_ = nullptr;
  TNumberEdit* WidthEd_ = nullptr;
  TNumberEdit* HeightEd_ = nullptr;
  QLineEdit* TitleEd_ = nullptr;
  QLineEdit* FontNameEd_ = nullptr;
  QLineEdit* FontStyleEd_ = nullptr;
  QLineEdit* FontSizeEd_ = nullptr;
  TRadioGroup* LabelsRG_ = nullptr;
  TRadioGroup* LayoutRG_ = nullptr;
  TRadioGroup* GridRG_ = nullptr;
  TRadioGroup* RadioGroup1_ = nullptr;
  TRadioGroup* TotalRG_ = nullptr;
  TRadioGroup* SizeRG_ = nullptr;
  TRadioGroup* OrientationRG_ = nullptr;
  TRadioGroup* TitleRG_ = nullptr;
  TRadioGroup* PageNumRG_ = nullptr;
  TPagePicture* OrientImg_ = nullptr;
  TPagePicture* PaperImg_ = nullptr;
};

// "Regular", or "Bold ", "Italic ", "Underline ", "Strikeout" for the bits set.
QString FontStyleText(uint8_t style);

}  // namespace quillary::printing
