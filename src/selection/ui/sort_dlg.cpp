/*
 * Builds the "Sort Options" dialog: two combo boxes listing entry order or none plus each sortable
 * field by label, each holding the field position as item data, and two Ascending/Descending radio
 * groups. The controls start from the given setting and are then passed through ApplyRules, which
 * runs ApplyDialogRules on the setting read back from the controls after each change. Setting
 * reads the controls into a SortSetting.
 */
#include "selection/ui/sort_dlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "selection/sort_rules.h"
#include "shell/ui/qt_messages.h"

namespace quillary::selection {

namespace {
// Button ids 0 (Ascending) and 1 (Descending) are what Setting tests through checkedId.
QButtonGroup* OrderGroup(QGroupBox* box) {
  auto* g = new QButtonGroup(box);
  auto* l = new QVBoxLayout(box);
  for (int i = 0; i < 2; ++i) {
    auto* r = new QRadioButton(i == 0 ? "Ascending" : "Descending", box);
    g->addButton(r, i);
    l->addWidget(r);
  }
  return g;
}
}  // namespace

TSortDlg::TSortDlg(const tables::SortSetting& s, const tables::FieldKindSets& kinds, const QStringList& labels,
                   QWidget* parent)
    : QDialog(parent), kinds_(kinds), labels_(labels) {
  setObjectName("SortDlg");
  setWindowTitle("Sort Options");
  primary_ = new QComboBox(this);
  primary_->setObjectName("Primary_Cmb");
  secondary_ = new QComboBox(this);
  secondary_->setObjectName("Secondary_Cmb");
  // Item data 0 marks entry order or none; FieldOf returns this data.
  primary_->addItem("Entry Order", 0);
  secondary_->addItem("NONE", 0);
  for (int pos = tables::kFirstUserField; pos < tables::kRecordFieldCount; ++pos) {
    // Unsortable fields are left out, so a setting naming one ends up on item 0 in Select.
    if (!Sortable(kinds, pos)) continue;
    const QString label = labels.value(pos - tables::kFirstUserField, QString("Field %1").arg(pos));
    primary_->addItem(label, pos);
    secondary_->addItem(label, pos);
  }
  auto* box1 = new QGroupBox("Sort Order", this);
  box2_ = new QGroupBox("Sort Order", this);
  order1_ = OrderGroup(box1);
  order2_ = OrderGroup(box2_);
  auto* ok = new QPushButton("&OK", this);
  ok->setDefault(true);
  auto* cancel = new QPushButton("&Cancel", this);
  auto* help = new QPushButton("&Help", this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });

  auto* grid = new QGridLayout;
  auto* l1 = new QLabel("Primary Sort Field:", this);
  l1->setBuddy(primary_);
  auto* l2 = new QLabel("Secondary Sort Field:", this);
  l2->setBuddy(secondary_);
  grid->addWidget(l1, 0, 0, Qt::AlignLeft | Qt::AlignBottom);
  grid->addWidget(primary_, 1, 0, Qt::AlignTop);
  grid->addWidget(box1, 0, 1, 2, 1);
  grid->addWidget(l2, 2, 0, Qt::AlignLeft | Qt::AlignBottom);
  grid->addWidget(secondary_, 3, 0, Qt::AlignTop);
  grid->addWidget(box2_, 2, 1, 2, 1);
  grid->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ok, cancel, help}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addLayout(buttons);
  primary_->setMinimumWidth(170);
  secondary_->setMinimumWidth(170);

  // The controls are set before the signals are connected, so setup does not trigger ApplyRules;
  // it is called once explicitly instead.
  Select(primary_, s.PrimaryField);
  Select(secondary_, s.SecondaryField);
  order1_->button(s.PrimaryDescending ? 1 : 0)->setChecked(true);
  order2_->button(s.SecondaryDescending ? 1 : 0)->setChecked(true);
  ApplyRules();
  connect(primary_, &QComboBox::currentIndexChanged, this, &TSortDlg::ApplyRules);
  connect(secondary_, &QComboBox::currentIndexChanged, this, &TSortDlg::ApplyRules);
  // Only the primary direction group is connected; clicks on the secondary direction do not rerun
  // the rules.
  connect(order1_, &QButtonGroup::idClicked, this, &TSortDlg::ApplyRules);
}

int TSortDlg::FieldOf(const QComboBox* c) const { return c->currentData().toInt(); }

void TSortDlg::Select(QComboBox* c, int pos) {
  // Found by its label, as the list offers it.
  const QString label = pos == 0 ? c->itemText(0) : labels_.value(pos - tables::kFirstUserField);
  const int i = c->findText(label);
  c->setCurrentIndex(i >= 0 ? i : 0);
}

tables::SortSetting TSortDlg::Setting() const {
  tables::SortSetting s;
  // Field positions are narrowed to uint8_t.
  s.PrimaryField = uint8_t(FieldOf(primary_));
  s.PrimaryDescending = order1_->checkedId() == 1 ? 1 : 0;
  s.SecondaryField = uint8_t(FieldOf(secondary_));
  s.SecondaryDescending = order2_->checkedId() == 1 ? 1 : 0;
  return s;
}

void TSortDlg::ApplyRules() {
  // Setting the combo index inside ApplyRules fires currentIndexChanged again; the flag stops that
  // re-entry.
  if (applying_) return;
  applying_ = true;
  tables::SortSetting s = Setting();
  ApplyDialogRules(s, kinds_);
  // When the rules change the secondary field, the combo goes to NONE rather than to the field the
  // rules chose.
  if (s.SecondaryField != FieldOf(secondary_)) secondary_->setCurrentIndex(0);
  order2_->button(s.SecondaryDescending ? 1 : 0)->setChecked(true);
  // The secondary direction is editable only when a secondary field is set and the two fields are
  // not both text.
  box2_->setEnabled(s.SecondaryField != 0 && !BothText(s, kinds_));
  applying_ = false;
}

}  // namespace quillary::selection
