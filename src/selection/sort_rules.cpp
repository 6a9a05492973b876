/*
 * Keeps a sort setting consistent while the sort button's menus and the sort dialog change it.
 * Field 0 as primary clears the secondary, and a secondary equal to the primary is dropped. When
 * both fields are text, the secondary's direction follows the primary's. Each chooser changes one
 * value, then reapplies that shared-direction rule through BothText.
 */
#include "selection/sort_rules.h"

namespace quillary::selection {

bool Sortable(const tables::FieldKindSets& kinds, int pos) {
  return pos >= tables::kFirstUserField && pos < tables::kRecordFieldCount && !kinds.IsMemo(pos) &&
         !kinds.IsPicture(pos);
}

bool BothText(const tables::SortSetting& s, const tables::FieldKindSets& kinds) {
  // Field 0 counts as no field, so the direction link applies only when both positions are set and
  // both are text fields.
  return s.PrimaryField != 0 && s.SecondaryField != 0 && kinds.IsText(s.PrimaryField) &&
         kinds.IsText(s.SecondaryField);
}

void ChoosePrimary(tables::SortSetting& s, int pos, const tables::FieldKindSets& kinds) {
  if (pos == 0) {
    s.PrimaryField = 0;
    s.SecondaryField = 0;
    return;
  }
  s.PrimaryField = uint8_t(pos);
  // Choosing the current secondary as primary clears the secondary, so the two fields never match.
  if (s.SecondaryField == pos) s.SecondaryField = 0;
  if (BothText(s, kinds)) s.SecondaryDescending = s.PrimaryDescending;
}

void InvertPrimary(tables::SortSetting& s, const tables::FieldKindSets& kinds) {
  s.PrimaryDescending = s.PrimaryDescending ? 0 : 1;
  if (BothText(s, kinds)) s.SecondaryDescending = s.PrimaryDescending;
}

void ChooseSecondary(tables::SortSetting& s, int pos, const tables::FieldKindSets& kinds) {
  s.SecondaryField = uint8_t(pos);
  if (BothText(s, kinds)) s.SecondaryDescending = s.PrimaryDescending;
}

void InvertSecondary(tables::SortSetting& s) { s.SecondaryDescending = s.SecondaryDescending ? 0 : 1; }

void ApplyDialogRules(tables::SortSetting& s, const tables::FieldKindSets& kinds) {
  // The steps run in this order so that BothText sees a secondary that was just cleared. A cleared
  // secondary's direction then goes back to 0 (not descending).
  if (s.PrimaryField == 0 || s.PrimaryField == s.SecondaryField) s.SecondaryField = 0;
  if (BothText(s, kinds)) s.SecondaryDescending = s.PrimaryDescending;
  if (s.SecondaryField == 0) s.SecondaryDescending = 0;
}

}  // namespace quillary::selection
