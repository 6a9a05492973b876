// What the options dialog edits and how: copies of the options on its eight
// pages, the rules of moving between pages and of editing labels, date
// formats, modems and users, and storing it all on "&Close".
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "mainwin/color_scheme.h"
#include "shell/modem_list.h"
#include "shell/options.h"

namespace quillary {

enum OptionsPage { kUserInterfacePage, kModemPage, kDataPage, kDatePage, kColorsPage, kFontsPage,
                   kSecurityPage, kUsersPage, kOptionsPageCount };

namespace options_text {
inline const QString kCaption = "Options";
inline const QString kSupervisorOnly = "You have to be logged in as Supervisor to access this options page!";
inline const QString kEmptyLabel = "Empty Labels are not Allowed!";
inline const QString kDuplicateLabel = "Duplicate Labels are not Allowed!";
inline const QString kSelectLabel = "Please select the Label first!";
inline const QString kLoadTemplateFailed = "Error Loading Template.";
inline const QString kSaveTemplateCaption = "Save Labels As Template";
inline const QString kSaveTemplatePrompt = "Template Name:";
inline const QString kDuplicateTemplate = "Duplicate name - Template Not Saved!";
inline const QString kChangeDataRoot =
    "You may have to move all your data files to a new directory.\rAre you sure you want to change your Data "
    "Directory?";
inline const QString kDataRootChanged =
    "Data Root Directory changed.\rYou have to restart the program for the change to take effect.";
inline const QString kProtectAccounts = "Do you want to protect user accounts by Passwords?";
inline const QString kDataRootTooLong =
    "The Data Root Directory path is too long (at most 255 bytes).\rPlease choose a shorter path.";
}  // namespace options_text

inline constexpr int kOptionsHelpTopic = 29;

// A label is one line of labels.dat: control characters (a pasted line
// break) become spaces.
QString OneLineLabel(QString text);

// "Regular", or "Bold ", "Italic ", "Underline ", "Strikeout" joined.
QString FontStyleText(int style);

// The scheme's elements as the colours page lists them, in element order.
QStringList ColorElementNames();

// A directory as the option files keep it: absolute, without a trailing "/".
QString CleanDirectory(const QString& dir);

class TOptionsModel {
 public:
  // Everything copied from the option store, the scheme remembered as it is
  // now; the modem list is read through `modems`.
  explicit TOptionsModel(std::unique_ptr<ModemList> modems = OpenModemList());

  static QStringList PageNames();
  // "Fonts" for anyone but the supervisor.
  int LastPage() const;
  // False, with the warning, for a supervisor page the user may not enter.
  bool MayEnter(int page) const;

  // ---- "User Interface"
  int MenusAndSpeedBars, LetterTabs, LetterTabsLocation, HintMessages, SpeedBarLocation, RecordDeleteMode;
  bool ShowTips, AutoFill, DontShowReminders, ShowTrayIcon;

  // ---- "Modem"
  QStringList ModemNames() const { return modemNames_; }
  // The entry shown: ModemName, or the custom entry for a name not listed.
  int ModemIndex() const;
  // Another modem's strings come from the database; the custom entry keeps
  // what was typed.
  void SelectModem(int index);
  bool CustomModem() const { return ModemName == kCustomModem; }
  QString ModemName;
  int ComPort, DialType;
  ModemStrings Modem;  // cut to the entry's lengths on "&Close"

  // ---- "Data"
  const QStringList& Labels() const { return labels_; }
  // "Change": false, with its message, when refused.
  bool ChangeLabel(int index, const QString& text);
  // "&Load" of a label template: the dialog's labels only.
  bool LoadLabelTemplate(const QString& contentFile);
  // "&Save": asks the name and saves the dialog's labels.
  void SaveLabelTemplate();
  int InitialDataFile;

  // ---- "Date": one entry per date field of the record form
  QStringList DateFieldNames() const;
  int DateFormat(int dateField) const;
  void SetDateFormat(int dateField, int format);

  // ---- "Colors"
  const ColorScheme& OpenedScheme() const { return opened_; }
  // The scheme put back (the dialog closed without "&Close").
  void RestoreScheme() const;

  // ---- "Fonts": Record Buttons, One-Line Edit Fields, Multi-Line Edit Fields
  std::array<FontRecord, 3> Fonts;

  // ---- "Security" and "Users"
  int PasswordMode, PublicAccess, UserCount;
  QString DataRoot;
  // One user: the accounts and the access rights are not asked, and the
  // public files are "Read and Write".
  void SetUserCount(int count);
  bool AccountsEnabled() const { return UserCount == 1; }

  // "&Close": stores everything in order; false (and the dialog stays) when
  // the data root cannot be kept.
  bool Close();
  // What "&Close" changed that the window shows differently.
  bool SchemeChanged() const { return !(Scheme() == opened_); }

 private:
  std::unique_ptr<ModemList> modems_;
  QStringList modemNames_;
  QStringList labels_;
  std::vector<DateFormatEntry> dates_;
  ColorScheme opened_;
};

}  // namespace quillary
