// "Sort Options": the primary and secondary sort field with their directions,
// kept to the sort rules after every change; "&OK" writes the setting.
#pragma once

#include <QDialog>

#include "tables/field_kinds.h"
#include "tables/sort_keys.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;

namespace quillary::selection {

class TSortDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kHelpTopic = 22;
  TSortDlg(const tables::SortSetting& setting, const tables::FieldKindSets& kinds, const QStringList& labels,
           QWidget* parent = nullptr);

  // The setting the controls show.
  tables::SortSetting Setting() const;

  QComboBox* Primary() const { return primary_; }
  QComboBox* Secondary() const { return secondary_; }
  QButtonGroup* PrimaryOrder() const { return order1_; }
  QButtonGroup* SecondaryOrder() const { return order2_; }
  QGroupBox* SecondaryOrderBox() const { return box2_; }

 private:
  void ApplyRules();
  int FieldOf(const QComboBox* c) const;
  void Select(QComboBox* c, int pos);

  tables::FieldKindSets kinds_;
  QStringList labels_;
  QComboBox *primary_, *secondary_;
  QButtonGroup *order1_, *order2_;
  QGroupBox* box2_;
  bool applying_ = false;
};

}  // namespace quillary::selection
