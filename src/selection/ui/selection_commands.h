// The record selection's commands on the main window: "Filter" and "Sort",
// the sort button's clicks and its three menus (also F6, F7, F8), the quick
// filter, showing a filter state and reapplying a changed sort.
#pragma once

#include <QObject>
#include <functional>

#include "tables/tindex.h"

class QDialog;
class QMenu;
class QWidget;

namespace quillary {

class Hub;

namespace selection {

class TSetFilterDlg;
class TSortDlg;

class TSelectionCommands : public QObject {
  Q_OBJECT
 public:
  TSelectionCommands(Hub& hub, QWidget* window);

  // The menu of sort button i (0..2), built as opening it builds it.
  QMenu* PrepareMenu(int button);

  // "Filter" and "Sort" after the hub saved the record.
  void FilterCommand();
  void SortCommand();
  // The window shows filter state `state` (the edit table closed, the sort
  // applied with the filtered tag, the letters counted again).
  void ShowFilter(tables::FilterState state);
  // After a change of the sort setting; nothing when it is unchanged.
  void ReapplySort();
  // Runs Apply with the edit table closed; the count of kept marks told.
  void ApplyFilter();
  // The quick filter.
  void LoadFromTemplate(const QString& name);
  void DeleteTemplate(const QString& name);

  // How the dialogs run (tests script them); each returns the dialog's result.
  std::function<int(TSetFilterDlg&)> runFilterDialog;
  std::function<int(TSortDlg&)> runSortDialog;

  // The quick filter's actions (TSortButton::OnQuickFilter).
  enum QuickFilter { qfLoad, qfSave, qfDelete };

 private:
  void Contribute();
  void QuickFilterAction(int action, const QString& name);
  bool Ready();
  void FillSortMenu(QMenu* menu, bool primary);
  void FillFilterMenu(QMenu* menu);

  Hub& hub_;
  QWidget* window_;
  QMenu* menus_[3];
};

}  // namespace selection
}  // namespace quillary
