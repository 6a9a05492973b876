// The colour scheme's file color.lst, its change notification and the colour
// templates of color_t.tml, checked against files built by hand byte by byte.
#include <gtest/gtest.h>

#include <QDir>

#include "mainwin/color_scheme.h"
#include "mainwin/color_templates.h"
#include "shell/options.h"
#include "support/scripted_messages.h"
#include "support/temp_home.h"

using namespace quillary;

namespace {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(char(v));
  return b;
}

// A scheme unlike the defaults in every element: 15 - default.
SchemeBytes Inverted() {
  SchemeBytes b{};
  for (int n = 0; n < kSchemeElements; ++n) b[size_t(n)] = uint8_t(15 - ColorScheme::Defaults()[size_t(n)]);
  return b;
}
QByteArray Raw(const SchemeBytes& s) { return QByteArray(reinterpret_cast<const char*>(s.data()), kSchemeElements); }

class ColorSchemeTest : public ::testing::Test {
 protected:
  ColorSchemeTest() {
    // InitDirectories comes first because SettingsDir and CurrentDbDir are set by it. The scheme
    // is reset before the connection is made, so the reset is not counted. The context object as
    // receiver ends the connection when the fixture is destroyed.
    Opt().InitDirectories(home.path(), QString());
    QDir().mkpath(Opt().SettingsDir);
    QDir().mkpath(Opt().CurrentDbDir);
    SetScheme(ColorScheme());
    QObject::connect(&SchemeChanges(), &SchemeNotifier::Changed, &context, [this] { ++changes; });
  }
  // Restores the default scheme so the next case starts from it. This runs before the members are
  // destroyed, so the lambda may still count this change, which nothing reads afterwards.
  ~ColorSchemeTest() override { SetScheme(ColorScheme()); }

  test::TempHome home;
  // Scripted message boxes: the code under test records what it shows and prompts here, and takes
  // its inputs and answers from here in order.
  test::ScriptedMessages messages;
  QObject context;
  // Counts the Changed signals received since the fixture was built.
  int changes = 0;
};

}  // namespace

TEST_F(ColorSchemeTest, SchemeFileCases) {
  const QByteArray whole = Raw(Inverted());
  QByteArray withBadByte = whole;
  // Element 4 gets 0x20, a value outside the palette. The expected result keeps every other
  // inverted element and puts element 4's default back.
  withBadByte[4] = char(0x20);
  SchemeBytes mended = Inverted();
  mended[4] = ColorScheme::Defaults()[4];
  // Each case is an optional file content and the scheme expected after loading it. A file of 26
  // bytes is too short and gives all defaults, while bytes after the 27th are ignored.
  struct Case {
    const char* what;
    std::optional<QByteArray> file;
    SchemeBytes expected;
  } cases[] = {
      {"missing", std::nullopt, ColorScheme::Defaults()},
      {"27 bytes", whole, Inverted()},
      {"26 bytes", whole.left(26), ColorScheme::Defaults()},
      {"bytes after the 27th", whole + Bytes({99, 99}), Inverted()},
      {"a byte 0x20", withBadByte, mended},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the defaults with no file left behind, so one case cannot leak into
    // the next; the file is written only when the case has content.
    SetScheme(ColorScheme());
    QFile::remove(SchemeFilePath());
    if (c.file) ASSERT_TRUE(test::WriteAll(SchemeFilePath(), *c.file));
    LoadScheme(SchemeFilePath());
    EXPECT_EQ(Scheme().Bytes(), c.expected);
  }
}

// SaveScheme writes exactly the 27 scheme bytes to the given path and returns false when the file
// cannot be created.
TEST_F(ColorSchemeTest, SavingWritesTheTwentySevenBytesAndSkipsAnUnwritableDirectory) {
  SetScheme(ColorScheme(Inverted()));
  ASSERT_TRUE(SaveScheme(SchemeFilePath()));
  EXPECT_EQ(test::ReadAll(SchemeFilePath()), Raw(Inverted()));

  // A "directory" that is a file cannot hold color.lst, whoever runs the test.
  const QString blocked = home.file("blocked");
  ASSERT_TRUE(test::WriteAll(blocked, "x"));
  EXPECT_FALSE(SaveScheme(blocked + "/color.lst"));
  EXPECT_FALSE(QFile::exists(blocked + "/color.lst"));
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ColorSchemeTest, OneNotificationPerChangeAndNoneWithoutOne) {
  SetScheme(ColorScheme());
  EXPECT_EQ(changes, 0);
  // RecordButtonText's default is 6, so setting 5 is a change and emits once; setting 5 again
  // emits nothing.
  SetSchemeElement(element::RecordButtonText, 5);
  EXPECT_EQ(changes, 1);
  SetSchemeElement(element::RecordButtonText, 5);
  EXPECT_EQ(changes, 1);
  // A whole file read is one change, however many elements it changes.
  ASSERT_TRUE(test::WriteAll(SchemeFilePath(), Raw(Inverted())));
  ASSERT_TRUE(LoadScheme(SchemeFilePath()));
  EXPECT_EQ(changes, 2);
  // Elements outside the palette or the scheme are refused.
  SetSchemeElement(element::RecordButtonText, 16);
  SetSchemeElement(27, 3);
  EXPECT_EQ(changes, 2);
}

TEST_F(ColorSchemeTest, OneOceanTemplateIsItsExactBytes) {
  // The template file as built by hand: a leading byte 1; then, for each entry, a name-length byte
  // (5 for "Ocean"), the name and the 27 scheme bytes; then a zero byte ending the list.
  const QByteArray ocean = Bytes({1, 5}) + "Ocean" + Raw(Inverted()) + Bytes({0});
  ASSERT_TRUE(test::WriteAll(TColorList::FilePath(), ocean));
  TColorList list;
  ASSERT_TRUE(list.Load(TColorList::FilePath()));
  ASSERT_EQ(list.Names(), QStringList{"Ocean"});
  EXPECT_EQ(list.At(0).Scheme, Inverted());

  TColorList fresh;
  // A list built by Add and saved must give back the very same bytes as the hand-built file.
  ASSERT_TRUE(fresh.Add("Ocean", Inverted()));
  const QString out = home.file("out.tml");
  ASSERT_TRUE(fresh.Save(out));
  EXPECT_EQ(test::ReadAll(out), ocean);

  list.CopyToScheme(0);
  EXPECT_EQ(Scheme().Bytes(), Inverted());
}

TEST_F(ColorSchemeTest, NamesDifferingInCaseAreTwoTemplates) {
  TColorList list;
  EXPECT_TRUE(list.Add("Ocean", Inverted()));
  EXPECT_TRUE(list.Add("ocean", ColorScheme::Defaults()));
  // Names are compared case-sensitively, so only the exact "Ocean" is refused. Find also matches
  // exactly, and Delete with an index past the end leaves the list as it is.
  EXPECT_FALSE(list.Add("Ocean", ColorScheme::Defaults()));
  EXPECT_EQ(list.Find("ocean"), 1);
  EXPECT_EQ(list.Find("OCEAN"), TColorList::kNotFound);
  list.Delete(0);
  list.Delete(5);
  EXPECT_EQ(list.Names(), QStringList{"ocean"});
}

TEST_F(ColorSchemeTest, AFileCutInsideTheSecondEntryKeepsTheFirst) {
  const QByteArray first = Bytes({5}) + "Ocean" + Raw(Inverted());
  const QByteArray second = Bytes({6}) + "Forest" + Raw(ColorScheme::Defaults());
  // The cut sizes end inside different parts of the second entry. At 1 only its length byte is
  // left, at 4 the cut falls inside "Forest", and at 10 and 20 it falls inside its scheme bytes,
  // which begin after 7 bytes.
  for (int cut : {1, 4, 10, 20}) {
    SCOPED_TRACE(cut);
    ASSERT_TRUE(test::WriteAll(TColorList::FilePath(), Bytes({1}) + first + second.left(cut)));
    TColorList list;
    // The stale entry added before Load must be gone afterwards, so Load replaces the list's
    // contents even when it fails.
    list.Add("stale", Inverted());
    EXPECT_FALSE(list.Load(TColorList::FilePath()));
    EXPECT_EQ(list.Names(), QStringList{"Ocean"});
  }
  TColorList none;
  EXPECT_FALSE(none.Load(home.file("missing.tml")));
  EXPECT_EQ(none.Count(), 0);
}

TEST_F(ColorSchemeTest, ATemplateByteOutsideThePaletteGivesTheDefault) {
  SchemeBytes bad = Inverted();
  // 200 lies outside the palette. After the copy, that element holds 12 while the others keep
  // their inverted values, e.g. RecordButtonText holds 15 - 6.
  bad[element::LabelsText] = 200;
  ASSERT_TRUE(test::WriteAll(TColorList::FilePath(), Bytes({1, 3}) + "Odd" + Raw(bad) + Bytes({0})));
  TColorList list;
  ASSERT_TRUE(list.Load(TColorList::FilePath()));
  list.CopyToScheme(0);
  EXPECT_EQ(Scheme().Element(element::LabelsText), 12);
  EXPECT_EQ(Scheme().Element(element::RecordButtonText), 15 - 6);
}

TEST_F(ColorSchemeTest, ALongNameIsCutOnACharacterBoundary) {
  const QString name = QString(254, 'a') + QString::fromUtf8("\xC3\xA9") + "tail";  // é is two bytes
  // 254 letters plus the two bytes of é would pass the limit, and keeping one byte of é would
  // split the character, so only the letters remain.
  EXPECT_EQ(TColorList::FitName(name), QString(254, 'a'));
  EXPECT_EQ(TColorList::FitName("Ocean"), "Ocean");
  TColorList list;
  ASSERT_TRUE(list.Add(name, Inverted()));
  // Cut first, then compared: the same 254 letters with another tail exist.
  EXPECT_FALSE(list.Add(QString(254, 'a') + QString::fromUtf8("\xC3\xA9") + "other", Inverted()));
  const QString out = home.file("long.tml");
  ASSERT_TRUE(list.Save(out));
  TColorList back;
  ASSERT_TRUE(back.Load(out));
  EXPECT_EQ(back.Names(), QStringList{QString(254, 'a')});
}

TEST_F(ColorSchemeTest, SaveAsTemplate) {
  const QByteArray ocean = Bytes({1, 5}) + "Ocean" + Raw(Inverted()) + Bytes({0});
  ASSERT_TRUE(test::WriteAll(TColorList::FilePath(), ocean));

  // Cancelled and blank names do nothing.
  messages.inputs = {std::nullopt, QString("   ")};
  EXPECT_FALSE(SaveSchemeAsTemplate());
  EXPECT_FALSE(SaveSchemeAsTemplate());
  EXPECT_EQ(messages.prompts, (std::vector<QString>{"Save Colors As Template|Template Name:", "Save Colors As Template|Template Name:"}));

  // A duplicate says so and leaves the file as it was.
  messages.inputs = {QString("Ocean")};
  EXPECT_FALSE(SaveSchemeAsTemplate());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].kind, MsgKind::Error);
  EXPECT_EQ(messages.shown[0].text, "Duplicate name - template not saved!");
  EXPECT_EQ(test::ReadAll(TColorList::FilePath()), ocean);

  // A new name is appended with the scheme in effect.
  messages.inputs = {QString("Plain")};
  EXPECT_TRUE(SaveSchemeAsTemplate());
  // The new entry goes before the list's closing zero byte. It carries the defaults because the
  // fixture reset the scheme.
  EXPECT_EQ(test::ReadAll(TColorList::FilePath()),
            ocean.left(ocean.size() - 1) + Bytes({5}) + "Plain" + Raw(ColorScheme::Defaults()) + Bytes({0}));
  EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(ColorSchemeTest, SaveAsTemplateReportsAnUnwritableFile) {
  // A directory where the file should be cannot be replaced by a file.
  ASSERT_TRUE(QDir().mkpath(TColorList::FilePath()));
  messages.inputs = {QString("Ocean")};
  EXPECT_FALSE(SaveSchemeAsTemplate());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Could not Save Options to a File!");
}
