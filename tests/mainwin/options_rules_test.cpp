// What the options dialog edits, without widgets: page rules, labels, date
// formats, modems, users and the steps of "&Close".
#include <gtest/gtest.h>

#include <QDir>

#include "mainwin/color_scheme.h"
#include "mainwin/options_rules.h"
#include "shell/options.h"
#include "shell/templates.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

namespace quillary {
namespace {

using test::ReadAll;

// Modem list with the custom entry in the middle, at index 1. The Hayes strings are longer than
// the model allows, so they show how the model cuts them. UpdateCustom only records what it
// receives.
class FakeModems final : public ModemList {
 public:
  QStringList Names() const override { return {"Hayes Compatible", kCustomModem, "US Robotics"}; }
  ModemStrings Strings(const QString& name) const override {
    if (name == "Hayes Compatible") return {QString(60, 'I'), QString(300, 'C'), QString(50, 'H')};
    if (name == "US Robotics") return {"ATZ", "AT&F1", "ATH"};
    // Any other name, the custom entry included, gives empty strings.
    return {};
  }
  bool UpdateCustom(const ModemStrings& s, const QString& dial) override {
    updated = s;
    dialCommand = dial;
    return true;
  }
  ModemStrings updated;
  QString dialCommand;
};

class OptionsRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset comes before InitDirectories so that no earlier option survives. Pointing SettingsDir
    // at UserDataDir puts every settings file written by Close inside the temporary home.
    Opt().Reset();
    Opt().InitDirectories(home.path(), home.path());
    QDir().mkpath(Opt().PublicDataDir());
    Opt().SettingsDir = Opt().UserDataDir;
    // Four labels with "Date" last; DateFieldNames later returns only that one.
    Opt().LabelList = {"Title", "Address", "Category 1", "Date"};
    Opt().DateFormats = {{"1", 4}};
    SetScheme(ColorScheme());
    LabelTemplates().Clear();
  }
  void TearDown() override {
    LabelTemplates().Clear();
    SetScheme(ColorScheme());
    Opt().Reset();
  }
  // Each call builds a model that owns a fresh FakeModems. The raw pointer kept in modems is valid
  // only as long as the model returned last.
  std::unique_ptr<TOptionsModel> Model() {
    auto list = std::make_unique<FakeModems>();
    modems = list.get();
    return std::make_unique<TOptionsModel>(std::move(list));
  }
  QStringList Texts() const {
    QStringList t;
    for (const auto& m : msgs.shown) t << m.text;
    return t;
  }

  test::TempHome home;
  test::ScriptedMessages msgs;
  FakeModems* modems = nullptr;
};

TEST_F(OptionsRulesTest, SupervisorPagesAreClosedToOtherUsers) {
  auto m = Model();
  // After Reset the supervisor is logged in, so the users page is the last page and the security
  // page is open.
  EXPECT_EQ(m->LastPage(), kUsersPage);
  EXPECT_TRUE(m->MayEnter(kSecurityPage));
  Opt().SupervisorLoggedIn = false;
  EXPECT_EQ(m->LastPage(), kFontsPage);
  EXPECT_TRUE(m->MayEnter(kFontsPage));
  EXPECT_TRUE(msgs.shown.empty());
  // Each refused page shows its own warning, so the two pages give exactly two messages.
  for (int page : {kSecurityPage, kUsersPage}) EXPECT_FALSE(m->MayEnter(page));
  ASSERT_EQ(msgs.shown.size(), 2u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
  EXPECT_EQ(msgs.shown[0].text, "You have to be logged in as Supervisor to access this options page!");
}

TEST_F(OptionsRulesTest, ChangingALabel) {
  struct Case {
    int index;
    QString text;
    QString message;  // empty: accepted
    QString stored;
  };
  // The duplicate check ignores case ("category 1" against "Category 1") but accepts a label's own
  // text in another case. CR LF becomes two spaces, and index -1 means that no label is selected.
  const std::vector<Case> cases = {
      {1, "category 1", "Duplicate Labels are not Allowed!", ""},
      {1, "   ", "Empty Labels are not Allowed!", ""},
      {-1, "Web", "Please select the Label first!", ""},
      {1, "Web\r\nPage", "", "Web  Page"},
      {0, "TITLE", "", "TITLE"},  // its own text in another case
  };
  for (const Case& c : cases) {
    // A fresh model for each case, so a change accepted in one case cannot make a later case a
    // duplicate.
    auto m = Model();
    msgs.shown.clear();
    const QStringList before = m->Labels();
    const bool ok = m->ChangeLabel(c.index, c.text);
    EXPECT_EQ(ok, c.message.isEmpty()) << c.text.toStdString();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(msgs.shown.empty());
      EXPECT_EQ(m->Labels()[c.index], c.stored);
    } else {
      ASSERT_EQ(msgs.shown.size(), 1u);
      EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
      EXPECT_EQ(msgs.shown[0].text, c.message);
      EXPECT_EQ(m->Labels(), before);
    }
    // The label list itself waits for "&Close".
    EXPECT_EQ(Opt().LabelList[1], "Address");
  }
}

TEST_F(OptionsRulesTest, ALabelTemplateFillsOnlyTheDialogsLabels) {
  const QStringList own = Opt().LabelList;
  // AddTemplate stores the label list in effect, so the template holds these four labels; the own
  // labels are then put back.
  Opt().LabelList = {"Site", "URL", "Kind", "Seen"};
  ASSERT_TRUE(LabelTemplates().AddTemplate("Web"));
  const QString file = LabelTemplates().TemplateAt(LabelTemplates().FindTemplate("Web")).FileName;
  Opt().LabelList = own;

  auto m = Model();
  // Loading a template fills only the model's labels; Opt().LabelList changes only on "&Close".
  ASSERT_TRUE(m->LoadLabelTemplate(file));
  EXPECT_EQ(m->Labels(), QStringList({"Site", "URL", "Kind", "Seen"}));
  EXPECT_EQ(Opt().LabelList, own);
  EXPECT_FALSE(m->LoadLabelTemplate("missing.lab"));
  EXPECT_EQ(Texts(), QStringList{"Error Loading Template."});
  EXPECT_EQ(Opt().LabelList, own);
}

TEST_F(OptionsRulesTest, SavingALabelTemplateStoresTheDialogsLabels) {
  auto m = Model();
  // The change lives in the model only, and SaveLabelTemplate stores the model's labels, not
  // Opt().LabelList.
  ASSERT_TRUE(m->ChangeLabel(0, "Site"));
  msgs.inputs = {QString("Mine"), QString("Mine")};
  m->SaveLabelTemplate();
  EXPECT_EQ(Opt().LabelList[0], "Title");
  // The second save offers the same name again, which is refused with a single message.
  m->SaveLabelTemplate();
  EXPECT_EQ(Texts(), QStringList{"Duplicate name - Template Not Saved!"});
  EXPECT_EQ(msgs.prompts.front(), "Save Labels As Template|Template Name:");
  const int i = LabelTemplates().FindTemplate("Mine");
  ASSERT_NE(i, TTemplateList::kNotFound);
  // Loading the saved template file writes its labels into Opt().LabelList, which shows that
  // "Site" was stored.
  ASSERT_TRUE(LabelTemplates().LoadTemplateFile(LabelTemplates().TemplateAt(i).FileName));
  EXPECT_EQ(Opt().LabelList[0], "Site");
}

TEST_F(OptionsRulesTest, ModemsFromTheList) {
  Opt().ModemName = "Gone Modem 2000";
  Opt().ModemInit = "ATZ0";
  auto m = Model();
  // An unknown modem is the custom entry, found by name wherever it stands.
  EXPECT_EQ(m->ModemIndex(), 1);
  EXPECT_TRUE(m->CustomModem());
  EXPECT_EQ(m->Modem.init, "ATZ0");
  m->SelectModem(0);
  EXPECT_FALSE(m->CustomModem());
  // The model cuts the Hayes strings 60, 300 and 50 long to 41, 255 and 41 characters.
  EXPECT_EQ(m->Modem.init, QString(41, 'I'));
  EXPECT_EQ(m->Modem.config, QString(255, 'C'));
  EXPECT_EQ(m->Modem.hangup, QString(41, 'H'));
  m->SelectModem(1);
  // On the custom entry the typed strings are cut on "&Close" the same way. DialType 1 is passed
  // to UpdateCustom as "ATDP".
  m->Modem = {QString(50, 'i'), QString(256, 'c'), "ATH0"};
  m->DialType = 1;
  ASSERT_TRUE(m->Close());
  EXPECT_EQ(Opt().ModemName, "Custom Settings");
  EXPECT_EQ(Opt().ModemInit, QString(41, 'i'));
  EXPECT_EQ(Opt().ModemConfig, QString(255, 'c'));
  EXPECT_EQ(modems->updated, (ModemStrings{QString(41, 'i'), QString(255, 'c'), "ATH0"}));
  EXPECT_EQ(modems->dialCommand, "ATDP");
}

TEST_F(OptionsRulesTest, AnotherModemIsNotWrittenIntoTheCustomEntry) {
  auto m = Model();
  // A listed modem gets its own strings into the options, and UpdateCustom is never called, so
  // dialCommand stays empty.
  m->SelectModem(2);
  ASSERT_TRUE(m->Close());
  EXPECT_EQ(Opt().ModemName, "US Robotics");
  EXPECT_EQ(Opt().ModemConfig, "AT&F1");
  EXPECT_TRUE(modems->dialCommand.isEmpty());
}

TEST_F(OptionsRulesTest, FontStyleTexts) {
  const std::vector<std::pair<int, QString>> cases = {
      {0, "Regular"}, {1, "Bold "}, {3, "Bold Italic "}, {8, "Strikeout"}, {15, "Bold Italic Underline Strikeout"}};
  for (const auto& [style, text] : cases) EXPECT_EQ(FontStyleText(style), text) << style;
}

TEST_F(OptionsRulesTest, DateFormatsAndSchemeAreCopiesUntilClose) {
  auto m = Model();
  EXPECT_EQ(m->DateFieldNames(), QStringList{"Date"});
  EXPECT_EQ(m->DateFormat(0), 1);
  // Date formats and scheme changes stay in the model. RestoreScheme puts back the scheme that was
  // in effect when the model was built, and Opt keeps code "1".
  m->SetDateFormat(0, 3);
  SetSchemeElement(0, 5);
  m->RestoreScheme();
  EXPECT_EQ(Scheme(), ColorScheme());
  EXPECT_EQ(Opt().DateFormats[0].code, "1");

  auto again = Model();
  again->SetDateFormat(0, 2);
  SetSchemeElement(0, 5);
  // Close stores the new code in the options and in date.dat with CR LF, and saves the scheme,
  // whose first byte is now 5.
  ASSERT_TRUE(again->Close());
  EXPECT_EQ(Opt().DateFormats[0].code, "2");
  EXPECT_EQ(ReadAll(Opt().SettingsFile("date.dat")), "2\r\n");
  EXPECT_EQ(ReadAll(SchemeFilePath()).at(0), 5);
}

TEST_F(OptionsRulesTest, OneUserSystemGivesReadAndWrite) {
  // With no users, a public access of 3 is shown as 1. Going back to zero users resets the value 2
  // chosen meanwhile to 1, and Close stores that.
  Opt().PublicAccess = 3;
  auto m = Model();
  EXPECT_FALSE(m->AccountsEnabled());
  EXPECT_EQ(m->PublicAccess, 1);
  m->SetUserCount(1);
  m->PublicAccess = 2;
  m->SetUserCount(0);
  EXPECT_EQ(m->PublicAccess, 1);
  ASSERT_TRUE(m->Close());
  EXPECT_EQ(Opt().PublicAccess, 1);
}

TEST_F(OptionsRulesTest, GoingMultiUserWithoutPasswordsAsks) {
  // Going from zero users to one with PasswordMode 1 asks once. Yes stores PasswordMode 0 and No
  // keeps 1, while UserCount becomes 1 either way.
  for (MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
    Opt().UserCount = 0;
    Opt().PasswordMode = 1;
    auto m = Model();
    m->SetUserCount(1);
    msgs.shown.clear();
    msgs.answers = {answer};
    ASSERT_TRUE(m->Close());
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].kind, MsgKind::Confirmation);
    EXPECT_EQ(msgs.shown[0].text, "Do you want to protect user accounts by Passwords?");
    EXPECT_EQ(Opt().UserCount, 1);
    EXPECT_EQ(Opt().PasswordMode, answer == MsgAnswer::Yes ? 0 : 1);
  }
  // Already multi-user: not asked again.
  auto m = Model();
  msgs.shown.clear();
  Opt().PasswordMode = 1;
  m->PasswordMode = 1;
  ASSERT_TRUE(m->Close());
  EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(OptionsRulesTest, ANewDataRootWaitsForTheNextStart) {
  const QString oldRoot = Opt().DataRoot;
  const QString oldPublic = Opt().PublicDataDir();
  const QString newRoot = home.path() + "/elsewhere";
  QDir().mkpath(newRoot);
  {
    auto m = Model();
    // The trailing slash still makes a different root. Answering No keeps both the root and
    // InitialDataFile as they were.
    m->DataRoot = newRoot + "/";
    msgs.answers = {MsgAnswer::No};
    ASSERT_TRUE(m->Close());
    EXPECT_EQ(Opt().DataRoot, oldRoot);
    EXPECT_EQ(Opt().InitialDataFile, 1);
  }
  msgs.shown.clear();
  auto m = Model();
  // "/./" and the trailing slash are dropped before storing, so the root stored is newRoot itself.
  // No answer is scripted, yet the warning is shown and the change goes through.
  m->DataRoot = newRoot + "/./";
  ASSERT_TRUE(m->Close());
  EXPECT_EQ(Texts(), QStringList({"You may have to move all your data files to a new directory.\rAre you sure you "
                                  "want to change your Data Directory?",
                                  "Data Root Directory changed.\rYou have to restart the program for the change to "
                                  "take effect."}));
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Warning);
  EXPECT_EQ(msgs.shown[0].buttons, MsgButtons::YesNo);
  EXPECT_EQ(msgs.shown[1].kind, MsgKind::Information);
  EXPECT_EQ(Opt().DataRoot, newRoot);
  EXPECT_EQ(Opt().InitialDataFile, 0);
  // This run stays on the old root; the option file holds the new one.
  EXPECT_EQ(Opt().PublicDataDir(), oldPublic);
  EXPECT_TRUE(Opt().IsPublicDirectory(oldPublic));
  EXPECT_FALSE(Opt().IsPublicDirectory(newRoot + "/DATA"));
  OptionStore reread;
  reread.ReadSystemOptionBytes(ReadAll(Opt().ProgramDir + "/options.dat"));
  EXPECT_EQ(reread.DataRoot, newRoot);
  // The user option file was written too.
  OptionStore user;
  user.ReadUserOptionBytes(ReadAll(Opt().SettingsFile("options.dat")));
  EXPECT_EQ(user.InitialDataFile, 0);
}

TEST_F(OptionsRulesTest, ADataRootTooLongForTheFileIsRefusedNotCut) {
  auto m = Model();
  // A root of 301 characters is refused as a whole. Close returns false before storing anything,
  // so MenusAndSpeedBars keeps 0 as well.
  m->DataRoot = "/" + QString(300, 'd');
  m->MenusAndSpeedBars = 2;
  EXPECT_FALSE(m->Close());
  ASSERT_EQ(msgs.shown.size(), 1u);
  EXPECT_EQ(msgs.shown[0].kind, MsgKind::Error);
  EXPECT_EQ(Opt().MenusAndSpeedBars, 0);
  EXPECT_EQ(Opt().DataRoot, home.path());
}

TEST_F(OptionsRulesTest, TheTwentySevenElementNames) {
  const QStringList names = ColorElementNames();
  // One name for each scheme element, in element order.
  ASSERT_EQ(names.size(), kSchemeElements);
  EXPECT_EQ(names[0], "TofC - Record Button Text");
  EXPECT_EQ(names[15], "DW   - Text Fields Text");
  EXPECT_EQ(names[22], "DW   - Currency Text (<0)");
}

}  // namespace
}  // namespace quillary
