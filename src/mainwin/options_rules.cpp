/*
 * Holds the options dialog's working copies of the options and the rules applied to them.
 * TOptionsModel copies every option from the option store when it is constructed. The pages then
 * edit those copies under checks: supervisor-only pages, unique one-line labels, date codes 0..3,
 * and modem strings taken from the modem list. Close writes the copies back in a fixed order.
 * Label templates are read and written through the option store's label list, which
 * BorrowedLabelList swaps for the dialog's labels for the length of the call.
 */
#include "mainwin/options_rules.h"

#include <QDir>
#include <QFileInfo>

#include "shell/messages.h"
#include "shell/templates.h"
#include "shell/text_helpers.h"

namespace quillary {

namespace {

// Close refuses a new data root whose UTF-8 form is longer than this many bytes.
constexpr int kMaxStoredText = 255;  // a scrambled string's length byte

// The option store's label list stands in for the dialog's labels while a
// label template is read or written, and is put back afterwards.
class BorrowedLabelList {
 public:
  // The store's list is kept before it is overwritten, so the destructor puts it back even when a
  // template call returns early.
  explicit BorrowedLabelList(const QStringList& labels) : kept_(Opt().LabelList) { Opt().LabelList = labels; }
  ~BorrowedLabelList() { Opt().LabelList = kept_; }
  // Read while the borrowed list is still in place, so a loaded template's labels can be taken
  // before the destructor restores the store.
  QStringList Labels() const { return Opt().LabelList; }

 private:
  QStringList kept_;
};

}  // namespace

QString OneLineLabel(QString text) {
  // Each control character, tabs and line breaks included, is replaced one for one, so the label
  // keeps its length.
  for (QChar& c : text)
    if (c.category() == QChar::Other_Control) c = ' ';
  return text;
}

QString FontStyleText(int style) {
  // Only the low four bits decide "Regular". Example: with Bold and Italic set, the result is
  // "Bold Italic ", trailing space included.
  if ((style & 15) == 0) return "Regular";
  QString s;
  if (style & FontRecord::Bold) s += "Bold ";
  if (style & FontRecord::Italic) s += "Italic ";
  if (style & FontRecord::Underline) s += "Underline ";
  if (style & FontRecord::StrikeOut) s += "Strikeout";
  return s;
}

QStringList ColorElementNames() {
  return {
    "TofC - Record Button Text",
    "TofC - Record Button Background",
    "TofC - Selected Record Button Text",
    "TofC - Selected Record Button Background",
    "TofC - Not Empty Letter Tab Text",
    "TofC - Not Empty Letter Tab Background",
    "TofC - Empty Letter Tab Text",
    "TofC - Empty Letter Tab Background",
    "TofC - Selected Letter Tab Text",
    "TofC - Selected Letter Tab Background",
    "TofC - Labels Text",
    "TofC - Labels Background",
    "TofC - Pages",
    "TofC - Speed Bar",
    "TofC - Window Background",
    "DW   - Text Fields Text",
    "DW   - Text Fields Background",
    "DW   - Multi-line Fields Text",
    "DW   - Multi-line Fields Background",
    "DW   - Labels Text",
    "DW   - Labels Background",
    "DW   - Currency Text (>0)",
    "DW   - Currency Text (<0)",
    "DW   - Currency Background",
    "DW   - Pages",
    "DW   - Speed Bar",
    "DW   - Window Background",
  };
}

QString CleanDirectory(const QString& dir) {
  // Blank input gives an empty string, which Close treats as no change of data root.
  if (dir.trimmed().isEmpty()) return {};
  // Relative paths resolve against the current directory, and cleanPath drops "." and ".." parts.
  QString d = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
  while (d.size() > 1 && d.endsWith('/')) d.chop(1);
  return d;
}

TOptionsModel::TOptionsModel(std::unique_ptr<ModemList> modems) : modems_(std::move(modems)) {
  const OptionStore& o = Opt();
  MenusAndSpeedBars = o.MenusAndSpeedBars;
  LetterTabs = o.LetterTabs;
  LetterTabsLocation = o.LetterTabsLocation;
  HintMessages = o.HintMessages;
  SpeedBarLocation = o.SpeedBarLocation;
  RecordDeleteMode = o.RecordDeleteMode;
  // The store keeps these flags as integers; only 1 counts as set, and ShowReminders is inverted
  // into DontShowReminders.
  ShowTips = o.ShowTips == 1;
  AutoFill = o.AutoFill == 1;
  DontShowReminders = o.ShowReminders == 0;
  ShowTrayIcon = o.ShowTrayIcon == 1;
  modemNames_ = modems_->Names();
  // The custom entry is put first when the modem list lacks it, and a stored name that is not
  // listed falls back to it.
  if (!modemNames_.contains(kCustomModem)) modemNames_.prepend(kCustomModem);
  ModemName = modemNames_.contains(o.ModemName) ? o.ModemName : kCustomModem;
  ComPort = o.ComPort;
  DialType = o.DialType;
  Modem = {o.ModemInit, o.ModemConfig, o.ModemHangup};
  // For a listed modem, the strings come from the modem list, not from the store; the custom entry
  // keeps the stored strings.
  if (!CustomModem()) Modem = FitModemStrings(modems_->Strings(ModemName));
  labels_ = o.LabelList;
  InitialDataFile = o.InitialDataFile;
  dates_ = o.DateFormats;
  // Remembered so that RestoreScheme and SchemeChanged compare against the scheme as it was at
  // opening.
  opened_ = Scheme();
  Fonts = {o.RecordButtonFont, o.LineEditFont, o.MemoEditFont};
  PasswordMode = o.PasswordMode;
  PublicAccess = o.PublicAccess;
  UserCount = o.UserCount;
  DataRoot = o.DataRoot;
  // With no users, public access is forced to 1, the same rule SetUserCount applies.
  if (UserCount == 0) PublicAccess = 1;
}

QStringList TOptionsModel::PageNames() {
  return {"User Interface", "Modem", "Data", "Date", "Colors", "Fonts", "Security", "Users"};
}

// Pages after Fonts can only be entered by the supervisor.
int TOptionsModel::LastPage() const { return Opt().SupervisorLoggedIn ? kUsersPage : kFontsPage; }

bool TOptionsModel::MayEnter(int page) const {
  if (page <= LastPage()) return true;
  Msg().Warning(options_text::kSupervisorOnly);
  return false;
}

// indexOf gives -1 for a name that is not listed, and max turns that into the first entry.
int TOptionsModel::ModemIndex() const { return std::max(0, int(modemNames_.indexOf(ModemName))); }

void TOptionsModel::SelectModem(int index) {
  if (index < 0 || index >= modemNames_.size()) return;
  const QString name = modemNames_[index];
  // Picking the modem already chosen does not reload its strings, so typed changes stay.
  if (name == ModemName) return;
  ModemName = name;
  if (!CustomModem()) Modem = FitModemStrings(modems_->Strings(name));
}

bool TOptionsModel::ChangeLabel(int index, const QString& text) {
  if (index < 0 || index >= labels_.size()) {
    Msg().Error(options_text::kSelectLabel);
    return false;
  }
  const QString label = OneLineLabel(text);
  if (IsBlank(label)) {
    Msg().Error(options_text::kEmptyLabel);
    return false;
  }
  // The comparison ignores case and skips the edited label itself, so the same label with other
  // capitals is accepted.
  for (int i = 0; i < labels_.size(); ++i)
    if (i != index && labels_[i].compare(label, Qt::CaseInsensitive) == 0) {
      Msg().Error(options_text::kDuplicateLabel);
      return false;
    }
  labels_[index] = label;
  return true;
}

bool TOptionsModel::LoadLabelTemplate(const QString& contentFile) {
  // The template loader fills the option store's label list, so the dialog's labels are placed
  // there first; the store's own list returns when borrowed goes out of scope.
  BorrowedLabelList borrowed(labels_);
  if (!LabelTemplates().LoadTemplateFile(contentFile)) {
    Msg().Error(options_text::kLoadTemplateFailed);
    return false;
  }
  // Copied before the destructor restores the store's list.
  QStringList loaded = borrowed.Labels();
  for (QString& l : loaded) l = OneLineLabel(l);
  labels_ = loaded;
  return true;
}

void TOptionsModel::SaveLabelTemplate() {
  const std::optional<QString> name =
      Msg().InputQuery(options_text::kSaveTemplateCaption, options_text::kSaveTemplatePrompt, QString());
  // Only a cancelled or empty name stops here.
  if (!name || name->isEmpty()) return;
  TLabelTemplateList& list = LabelTemplates();
  // The duplicate check comes before the borrow, so a refused name never touches the store's list.
  if (list.FindTemplate(*name) != TTemplateList::kNotFound) {
    Msg().Error(options_text::kDuplicateTemplate);
    return;
  }
  // AddTemplate and SaveIndex run while the store's list holds the dialog's labels.
  BorrowedLabelList borrowed(labels_);
  if (!list.AddTemplate(*name) || !list.SaveIndex(Opt().SettingsFile(kLabelTemplateIndexFile)))
    Msg().Error("Template Not Saved!");
}

QStringList TOptionsModel::DateFieldNames() const {
  QStringList names;
  for (const DateFormatEntry& e : dates_)
    names << (e.field >= 1 && e.field <= labels_.size() ? labels_[e.field - 1] : QString("Date"));
  return names;
}

int TOptionsModel::DateFormat(int dateField) const {
  if (dateField < 0 || dateField >= int(dates_.size())) return -1;
  bool ok = false;
  const int f = dates_[size_t(dateField)].code.toInt(&ok);
  // A code that is not a number, or is outside 0..3, shows as 0; a date field outside dates_ gives
  // -1.
  return ok && f >= 0 && f <= 3 ? f : 0;
}

void TOptionsModel::SetDateFormat(int dateField, int format) {
  // An index or format out of range is ignored; the format is stored as text, so 2 is kept as "2".
  if (dateField < 0 || dateField >= int(dates_.size()) || format < 0 || format > 3) return;
  dates_[size_t(dateField)].code = QString::number(format);
}

void TOptionsModel::RestoreScheme() const {
  // The scheme is set only when it differs, so an unchanged scheme is not put in effect again.
  if (!(Scheme() == opened_)) SetScheme(opened_);
}

void TOptionsModel::SetUserCount(int count) {
  UserCount = count;
  if (count == 0) PublicAccess = 1;
}

bool TOptionsModel::Close() {
  OptionStore& o = Opt();
  // Refused before anything is stored, so the user can correct it.
  const QString newRoot = CleanDirectory(DataRoot);
  // Both sides are cleaned, so "/data/" and "/data" count as equal; an empty field never counts as
  // a change.
  const bool rootChanged = !newRoot.isEmpty() && newRoot != CleanDirectory(o.DataRoot);
  // Example: a 300-byte path is refused, while a 255-byte one passes.
  if (rootChanged && newRoot.toUtf8().size() > kMaxStoredText) {
    Msg().Error(options_text::kDataRootTooLong);
    return false;
  }
  // A snapshot taken before any store, compared at the end so the system options are written only
  // when a step changed them.
  const QByteArray systemBefore = o.SystemOptionBytes();

  // 1. User interface and modem.
  o.MenusAndSpeedBars = MenusAndSpeedBars;
  o.LetterTabs = LetterTabs;
  o.HintMessages = HintMessages;
  o.ComPort = ComPort;
  o.DialType = DialType;
  o.ModemName = ModemName;
  // The strings are cut once, and the same cut values go to the store and, for the custom entry,
  // to the modem list.
  const ModemStrings fitted = FitModemStrings(Modem);
  o.ModemInit = fitted.init;
  o.ModemConfig = fitted.config;
  o.ModemHangup = fitted.hangup;
  // DialType 1 gives the pulse-dial prefix ATDP; any other value gives ATDT.
  if (CustomModem()) modems_->UpdateCustom(fitted, DialType == 1 ? "ATDP" : "ATDT");
  // 2. Data file, passwords and users.
  o.InitialDataFile = InitialDataFile;
  o.PasswordMode = PasswordMode;
  o.PublicAccess = PublicAccess;
  // The old count is kept for step 7, which asks only when the count has just become 1.
  const int oldUserCount = o.UserCount;
  o.UserCount = UserCount;
  o.ShowReminders = DontShowReminders ? 0 : 1;
  // 3. Colours, labels, date formats.
  SaveScheme(SchemeFilePath());
  o.LabelList = labels_;
  o.SaveLabels();
  // Only the codes are copied, over the shorter of the two lists, so the store's field numbers
  // stay as they were.
  for (size_t i = 0; i < dates_.size() && i < o.DateFormats.size(); ++i) o.DateFormats[i].code = dates_[i].code;
  o.SaveDateFormats();
  // 4. Layout and start-up switches.
  o.SpeedBarLocation = SpeedBarLocation;
  o.RecordDeleteMode = RecordDeleteMode;
  o.LetterTabsLocation = LetterTabsLocation;
  o.ShowTips = ShowTips ? 1 : 0;
  o.AutoFill = AutoFill ? 1 : 0;
  o.ShowTrayIcon = ShowTrayIcon ? 1 : 0;
  // 5. The data root, for the next start.
  if (rootChanged &&
      Msg().Show(MsgKind::Warning, options_text::kChangeDataRoot, MsgButtons::YesNo) == MsgAnswer::Yes) {
    // The initial data file is reset only when the user accepts the new root.
    o.InitialDataFile = 0;
    o.SetDataRootForNextStart(newRoot);
    Msg().Information(options_text::kDataRootChanged);
  }
  // 6. Fonts.
  o.RecordButtonFont = Fonts[0];
  o.LineEditFont = Fonts[1];
  o.MemoEditFont = Fonts[2];
  // 7. Accounts without passwords on a system that became multi-user.
  if (o.UserCount == 1 && oldUserCount != 1 && o.PasswordMode == 1 &&
      Msg().Show(MsgKind::Confirmation, options_text::kProtectAccounts, MsgButtons::YesNo) == MsgAnswer::Yes)
    o.PasswordMode = 0;
  // Kept on disk now, so that a crash later does not lose them.
  o.SaveUserOptions();
  // When no step changed the bytes SystemOptionBytes reports, only the user options are written.
  if (o.SystemOptionBytes() != systemBefore) o.SaveSystemOptions();
  return true;
}

}  // namespace quillary
