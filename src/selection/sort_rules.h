// The rules the sort button's menus and the sort dialog keep on a sort
// setting the user changes: entry order clears the secondary, the secondary
// is never the primary, two text fields share one direction.
#pragma once

#include "tables/field_kinds.h"
#include "tables/sort_keys.h"

namespace quillary::selection {

// User fields that are neither memo nor picture fields.
bool Sortable(const tables::FieldKindSets& kinds, int pos);
bool BothText(const tables::SortSetting& s, const tables::FieldKindSets& kinds);

// Menu choices; each assumes the caller has remembered the setting.
void ChoosePrimary(tables::SortSetting& s, int pos, const tables::FieldKindSets& kinds);
void InvertPrimary(tables::SortSetting& s, const tables::FieldKindSets& kinds);
void ChooseSecondary(tables::SortSetting& s, int pos, const tables::FieldKindSets& kinds);
void InvertSecondary(tables::SortSetting& s);

// The sort dialog's rules after opening and after every change.
void ApplyDialogRules(tables::SortSetting& s, const tables::FieldKindSets& kinds);

}  // namespace quillary::selection
