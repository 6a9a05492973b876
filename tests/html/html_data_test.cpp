// HTML report definitions: defaults and file sizes, the hand-built fixture
// read and written back byte for byte, damaged and hand-edited files, short
// strings, copies and the template list rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "html/html_data.h"
#include "html_fixture.h"
#include "shell/options.h"
#include "shell/tagged_stream.h"
#include "support/temp_home.h"

namespace quillary {
namespace {

using test::FixtureFile;
using test::FixtureOffsets;

// Fixture for the HTML report data: the global options point at a fresh temporary home, so saves
// and loads that use the default file names land in its settings directory.
class HtmlDataTest : public ::testing::Test {
 protected:
  HtmlDataTest() {
    Opt().InitDirectories(home.path(), QString());
    // The settings directory must exist before SaveToFile() writes html1.dat or htmls1.dat into
    // it.
    QDir().mkpath(Opt().SettingsDir);
  }
  QString Settings(const QString& name) const { return Opt().SettingsDir + "/" + name; }

  test::TempHome home;
};

// Writes a definition to bytes in memory with the same writer the file save uses, so results can
// be compared without touching disk.
QByteArray Saved(const THtmlData& d) {
  StreamWriter w;
  d.SaveTo(w);
  return w.Bytes();
}

// Loads from bytes in memory and returns whether the load succeeded; on failure the definition
// keeps what was read before the failure.
bool LoadBytes(THtmlData& d, const QByteArray& bytes) {
  StreamReader r(bytes);
  return d.LoadFrom(r);
}

// Builds a text style from its fields in declaration order, so expected values fit on one line.
TTextStyle Text(uint32_t colour, int style, int size, const QString& font, bool b, bool i,
                bool u, bool c) {
  return TTextStyle{colour, style, size, font, b, i, u, c};
}

// ---------------------------------------------------------------- files

TEST_F(HtmlDataTest, DefaultDefinitionAndEmptyListFiles) {
  THtmlData d;
  // With no name argument the definition is saved to html1.dat in the settings directory.
  d.SaveToFile();
  const QByteArray bytes = test::ReadAll(Settings("html1.dat"));
  // The default definition takes exactly 11320 bytes, so any change in the size of a stored field
  // shows up here.
  EXPECT_EQ(bytes.size(), 11320);
  EXPECT_EQ(bytes.left(20).toHex(' '),
            QByteArray("06 40 78 39 2a 33 5e 01 06 00 06 00 00 00 61 00 00 00 61 62"));

  THtmlList list;
  // An empty template list is only the eight-byte header and two more bytes.
  list.SaveToFile();
  EXPECT_EQ(test::ReadAll(Settings("htmls1.dat")).toHex(' '),
            QByteArray("06 40 78 39 2a 33 5e 01 01 00"));
}

TEST_F(HtmlDataTest, FixtureReadsIntoItsValues) {
  // The hand-built fixture is written under the default name, so the load without an argument
  // reads it.
  ASSERT_TRUE(test::WriteAll(Settings("html1.dat"), FixtureFile()));
  THtmlData d;
  ASSERT_TRUE(d.LoadFromFile());

  EXPECT_EQ(d.Name(), "Sites");
  EXPECT_EQ(d.ReportDir(), "/srv/www/sites");
  EXPECT_EQ(d.ImageFormat(), THtmlData::ConvertToJpeg);
  EXPECT_EQ(d.ImageFiles(), THtmlData::NoImages);
  EXPECT_EQ(d.ImageLetter(), QChar('p'));
  EXPECT_EQ(d.ReportType(), THtmlData::ThreeLevels);
  EXPECT_EQ(d.GroupBy1(), 3);
  EXPECT_EQ(d.GroupBy2(), 5);
  EXPECT_EQ(d.Level2Letter(), QChar('g'));
  EXPECT_EQ(d.Level3Letter(), QChar('h'));

  const TStyleBlock& s = d.Style();
  EXPECT_EQ(s.BodyFormat(), TStyleBlock::Plain);
  EXPECT_EQ(s.DataText(), Text(0x112233, 3, 4, "Verdana", true, false, false, true));
  EXPECT_EQ(s.BorderWidth(), 2);
  EXPECT_EQ(s.DataBackground(), 0xFFFFFFu);
  EXPECT_FALSE(s.ColumnHeaders());
  EXPECT_FALSE(s.TransparentTable());
  EXPECT_TRUE(s.TableCentered());
  EXPECT_EQ(s.TableWidthKind(), TStyleBlock::InPixels);
  EXPECT_EQ(s.TableWidthPercent(), 80);
  EXPECT_EQ(s.TableWidthPixels(), 640);
  EXPECT_EQ(s.LabelText(), Text(0x0000FF, 1, 2, "Arial", false, true, true, false));
  EXPECT_EQ(s.LabelBackground(), 0xE0E0E0u);
  EXPECT_FALSE(s.IncludeLabels());
  EXPECT_TRUE(s.SeparateWithRule());
  EXPECT_EQ(s.GroupHeaderText(), Text(0x008000, 2, 3, "Times", true, true, false, false));
  EXPECT_TRUE(s.UseFieldAttributes());
  EXPECT_TRUE(s.DisplayGroupHeader());
  EXPECT_TRUE(s.AlternateRowColours());

  // Each of the three page levels is checked; the fixture varies some values by level: left margin
  // 10, 20, 30 and columns 4, 8, 12.
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE(level);
    const TPageData& p = d.Page(level);
    const TPageAttributes& a = p.Attributes();
    EXPECT_EQ(a.IncludeProlog(), level == 1);
    EXPECT_EQ(a.Title(), QString(test::FixturePageTitle(level)));
    EXPECT_EQ(a.BackgroundPicture(), QString("/pics/bg%1.gif").arg(level));
    EXPECT_EQ(a.BackgroundColour(), test::FixtureBackground(level));
    EXPECT_EQ(a.LinkColour(), 0x00FF00u);
    EXPECT_EQ(a.VisitedLinkColour(), 0x00FFFFu);
    EXPECT_EQ(a.ActiveLinkColour(), 0xFF00FFu);
    EXPECT_TRUE(a.EmbedInTable());
    EXPECT_EQ(a.LeftMargin(), 10 * level);
    EXPECT_EQ(a.TopMargin(), -20);
    EXPECT_EQ(a.Menu(), level);
    EXPECT_EQ(a.LeftMarginColour(), 0x111111u);
    EXPECT_EQ(a.TopMarginColour(), 0x222222u);
    EXPECT_TRUE(a.UseLeftMarginColour());
    EXPECT_FALSE(a.UseTopMarginColour());

    const TGroupPageBody& b = p.GroupBody();
    EXPECT_EQ(b.Columns(), 4 * level);
    EXPECT_EQ(b.TextStyle(), Text(0, 1, 2, "Courier", true, false, false, true));
    EXPECT_FALSE(b.TransparentTable());
    EXPECT_EQ(b.TableBackground(), 0xABCDEFu);

    EXPECT_TRUE(p.Include(TPageData::IncludeAttributes));
    EXPECT_EQ(p.Include(TPageData::IncludeHeader), level != 2);
    EXPECT_TRUE(p.Include(TPageData::IncludeBody));
    EXPECT_TRUE(p.Include(TPageData::IncludeFooter));

    const THFData& h = p.Header();
    EXPECT_EQ(h.SourceKind(), THFData::DefinedAttributes);
    EXPECT_EQ(h.HtmlFileName(), "");
    EXPECT_EQ(h.Title(), QString("Welcome %1").arg(level));
    EXPECT_EQ(h.TitleText(), Text(0x0000FF, 1, 5, "Georgia", true, false, false, true));
    EXPECT_EQ(h.PictureFile(), "/pics/logo.gif");
    EXPECT_EQ(h.Alignment(), THFData::AboveTitle);
    EXPECT_EQ(h.BodyText(), Text(0x808080, 0, 2, "Verdana", false, true, false, false));
    EXPECT_EQ(h.Text, QStringList({QString("<B>Welcome %1</B>").arg(level), "second line"}));
    EXPECT_EQ(p.Footer().SourceKind(), THFData::HtmlFile);
    EXPECT_EQ(p.Footer().HtmlFileName(), "/srv/footer.htm");

    // The first menu in the loop is the vertical one and the second the horizontal one; m picks
    // the matching item text.
    int m = 0;
    for (const THtmlMenu* menu : {&p.VerticalMenu(), &p.HorizontalMenu()}) {
      const QString which = m++ ? "horizontal" : "vertical";
      EXPECT_EQ(menu->TextStyle(),
                Text(0x00336699u + uint32_t(level), 1, 3, "Tahoma", true, false, true, false));
      ASSERT_EQ(menu->Count(), 2);
      EXPECT_EQ(menu->Item(0)->Text(), which + " item 1");
      EXPECT_EQ(menu->Item(0)->Hint(), "hint 1");
      EXPECT_EQ(menu->Item(0)->Link(), "B.HTM");
      EXPECT_EQ(menu->Item(0)->PictureFile(), "/pics/item.gif");
      EXPECT_TRUE(menu->Item(0)->ShowText());
      EXPECT_EQ(menu->Item(1)->Link(), "C.HTM");
      EXPECT_FALSE(menu->Item(1)->ShowText());
    }
    EXPECT_EQ(p.Keywords, QStringList({"web", "links"}));
    EXPECT_EQ(p.Description, QStringList({"My sites"}));
    // Only the main page has a template page; the other levels store an empty string.
    EXPECT_EQ(p.TemplatePage(), level == 1 ? "/srv/tpl.htm" : "");
  }

  ASSERT_EQ(d.DataFields().Count(), 2);
  const TDataField& f1 = *d.DataFields().Item(0);
  EXPECT_EQ(f1.FieldName(), "Title");
  EXPECT_EQ(f1.DisplayName(), "Site title");
  EXPECT_EQ(f1.Width(), 200);
  EXPECT_EQ(f1.LabelText(), Text(0x0000FF, 4, 1, "Arial", true, false, false, false));
  EXPECT_EQ(f1.DataText(), Text(0x00FF00, 0, 6, "Courier", false, false, true, true));
  EXPECT_EQ(f1.Decimals(), 0);
  EXPECT_FALSE(f1.CalculateTotal());
  EXPECT_EQ(f1.LabelBackground(), 0xEEEEEEu);
  EXPECT_EQ(f1.DataBackground(), 0xDDDDDDu);
  const TDataField& f2 = *d.DataFields().Item(1);
  // The second field has a long name from the fixture, the case the name test below also covers.
  EXPECT_EQ(f2.FieldName(), test::kFixtureLongName);
  EXPECT_EQ(f2.Decimals(), 3);
  EXPECT_TRUE(f2.CalculateTotal());

  EXPECT_EQ(d.LinkFields, QStringList({"Title"}));
  EXPECT_EQ(d.LinkTargets, QStringList({"Address"}));
  EXPECT_EQ(d.Description, QStringList({"Line one", QString(test::FixtureLongLine())}));
}

TEST_F(HtmlDataTest, FixtureWrittenBackIsByteForByte) {
  const QByteArray fixture = FixtureFile();
  ASSERT_TRUE(test::WriteAll(Settings("in.dat"), fixture));
  THtmlData d;
  ASSERT_TRUE(d.LoadFromFile(Settings("in.dat")));
  d.SaveToFile(Settings("out.dat"));
  const QByteArray out = test::ReadAll(Settings("out.dat"));
  // Sizes are compared first so the byte loop below cannot read past the end of either array.
  ASSERT_EQ(out.size(), fixture.size());
  for (qsizetype i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], fixture[i]) << "first difference at byte " << i;
}

TEST_F(HtmlDataTest, DefaultsInForceWithoutAFile) {
  THtmlData d;
  d.SetLevel3Letter('x');
  // A failed load changes nothing, so the letter set by hand survives.
  EXPECT_FALSE(d.LoadFromFile());  // html1.dat is missing: nothing changes
  EXPECT_EQ(d.Level3Letter(), QChar('x'));
  // Assigning a new definition brings back the defaults: level-3 letter 'b', level-2 letter 'a',
  // image letter 'a'.
  d = THtmlData();
  EXPECT_FALSE(d.LoadFromFile());
  EXPECT_EQ(d.Level3Letter(), QChar('b'));
  EXPECT_EQ(d.Level2Letter(), QChar('a'));
  EXPECT_EQ(d.ImageLetter(), QChar('a'));
  EXPECT_EQ(d.Style().BodyFormat(), TStyleBlock::Tabular);
  EXPECT_EQ(d.Style().BorderWidth(), 1);
  EXPECT_EQ(d.Style().TableWidthPercent(), 100);
  EXPECT_EQ(d.Style().TableWidthPixels(), 800);
  EXPECT_EQ(d.Style().DataBackground(), kHtmlSilver);
  for (int level = 1; level <= 3; ++level)
    for (int part = 0; part < 4; ++part) EXPECT_TRUE(d.Page(level).Include(part));
  EXPECT_EQ(d.MainPage().Attributes().LinkColour(), 0xFF0000u);
  EXPECT_EQ(d.MainPage().Attributes().VisitedLinkColour(), 0x800080u);
  EXPECT_EQ(d.MainPage().Attributes().ActiveLinkColour(), 0x0000FFu);
  EXPECT_EQ(d.MainPage().Header().TitleText().Style, 2);
  EXPECT_EQ(d.MainPage().GroupBody().Columns(), 0);
  EXPECT_TRUE(d.MainPage().GroupBody().TransparentTable());
  EXPECT_EQ(d.MainPage().VerticalMenu().TextStyle(), TTextStyle());

  TDataField f("Address");
  EXPECT_EQ(f.DisplayName(), "Address");
  EXPECT_EQ(f.Decimals(), 2);
  EXPECT_EQ(f.DataBackground(), kHtmlSilver);
  EXPECT_EQ(THtmlMenuItem().Text(), "Menu Item");
  EXPECT_TRUE(THtmlMenuItem().ShowText());
  // The default report directory is the html folder under the settings directory.
  EXPECT_EQ(DefaultReportDir(), Opt().SettingsDir + "/html");
}

TEST_F(HtmlDataTest, WrongSignatureLeavesTheDefinitionAsItWas) {
  QByteArray file = FixtureFile();
  // Changing a byte of the signature makes the load fail before anything is read.
  file[3] = 'Y';
  THtmlData d("Mine");
  d.DataFields().Add("Title");
  d.Style().SetBorderWidth(7);
  // Copy taken before the loads, so the comparison below proves the failed loads changed nothing.
  const THtmlData before(d);
  EXPECT_FALSE(LoadBytes(d, file));
  EXPECT_EQ(d, before);
  // A header one byte short in front of the rest of the fixture is refused in the same way.
  EXPECT_FALSE(LoadBytes(d, QByteArray("\x05@x9*3", 6) + FixtureFile().mid(7)));
  EXPECT_EQ(d, before);
  // The version byte is not checked.
  file = FixtureFile();
  // Byte 7 follows the signature; changing it still loads the whole fixture.
  file[7] = char(9);
  EXPECT_TRUE(LoadBytes(d, file));
  EXPECT_EQ(d.Name(), "Sites");
}

TEST_F(HtmlDataTest, EveryCutOfAValidFileFailsKeepingWhatWasRead) {
  FixtureOffsets at;
  const QByteArray file = FixtureFile(&at);
  THtmlData whole;
  ASSERT_TRUE(LoadBytes(whole, file));
  // The name ends at byte 15: the 8 header bytes, two bytes before the text (a tag and a length),
  // and the 5 characters of "Sites".
  const qsizetype nameEnd = 8 + 2 + 5;
  // Every prefix of the file, from empty up to one byte short, must fail, while each part read
  // completely before the cut stays in the definition.
  for (qsizetype len = 0; len < file.size(); ++len) {
    THtmlData d;
    ASSERT_FALSE(LoadBytes(d, file.left(len))) << len;
    ASSERT_EQ(d.Name(), len >= nameEnd ? "Sites" : "") << len;
    // The style is complete, and equal to the whole file's, once the cut reaches the end of the
    // style block.
    ASSERT_EQ(d.Style() == whole.Style(), len >= at.afterStyle()) << len;
    // The main page is complete once the cut reaches where the second page starts.
    ASSERT_EQ(d.MainPage() == whole.MainPage(), len >= at.pageA[1]) << len;
    // A data field counts only when its 1060-byte record is whole: a cut at field[0] + 1059 keeps
    // no field, one at field[0] + 1060 keeps one.
    const int fields = len < at.field[1] + 1060 ? (len < at.field[0] + 1060 ? 0 : 1) : 2;
    ASSERT_EQ(d.DataFields().Count(), fields) << len;
  }
  // A cut file read from disk behaves the same.
  ASSERT_TRUE(test::WriteAll(Settings("html1.dat"), file.left(at.afterFields)));
  THtmlData d;
  EXPECT_FALSE(d.LoadFromFile());
  EXPECT_EQ(d.DataFields().Count(), 2);
  EXPECT_TRUE(d.Level3Page() == whole.Level3Page());
}

// A byte of a valid file changed by hand: what the definition holds and what
// is written back in its place.
struct PatchCase {
  const char* name;
  std::function<qsizetype(const FixtureOffsets&)> where;
  uint8_t value;
  uint8_t writtenBack;
  std::function<bool(const THtmlData&)> check;
};

TEST_F(HtmlDataTest, HandEditedValuesAreTakenAsDefaults) {
  const std::vector<PatchCase> cases = {
      {"image format 2", [](auto& o) { return o.rawBytes + 0; }, 2, 0,
       [](const THtmlData& d) { return d.ImageFormat() == THtmlData::ConvertToGif; }},
      {"image files 9", [](auto& o) { return o.rawBytes + 1; }, 9, 0,
       [](const THtmlData& d) { return d.ImageFiles() == THtmlData::GenerateImages; }},
      {"image letter capital", [](auto& o) { return o.rawBytes + 2; }, 'Q', 'q',
       [](const THtmlData& d) { return d.ImageLetter() == QChar('q'); }},
      {"image letter none", [](auto& o) { return o.rawBytes + 2; }, 0, 0,
       [](const THtmlData& d) { return d.ImageLetter().isNull(); }},
      {"report type 3", [](auto& o) { return o.rawBytes + 3; }, 3, 0,
       [](const THtmlData& d) { return d.ReportType() == THtmlData::OneLevel; }},
      {"level-2 letter slash", [](auto& o) { return o.rawBytes + 6; }, '/', 'a',
       [](const THtmlData& d) { return d.Level2Letter() == QChar('a'); }},
      {"level-3 letter slash", [](auto& o) { return o.rawBytes + 7; }, '/', 'b',
       [](const THtmlData& d) { return d.Level3Letter() == QChar('b'); }},
      {"level-3 letter dot", [](auto& o) { return o.rawBytes + 7; }, '.', 'b',
       [](const THtmlData& d) { return d.Level3Letter() == QChar('b'); }},
      {"level-3 letter 0xE9", [](auto& o) { return o.rawBytes + 7; }, 0xE9, 'b',
       [](const THtmlData& d) { return d.Level3Letter() == QChar('b'); }},
      {"body format 2", [](auto& o) { return o.style + 0; }, 2, 1,
       [](const THtmlData& d) { return d.Style().BodyFormat() == TStyleBlock::Tabular; }},
      {"style padding", [](auto& o) { return o.style + 2; }, 0x55, 0,
       [](const THtmlData& d) { return d.Style().BodyFormat() == TStyleBlock::Plain; }},
      {"data style 7", [](auto& o) { return o.style + 8; }, 7, 0,
       [](const THtmlData& d) { return d.Style().DataText().Style == 0; }},
      {"data font size 8", [](auto& o) { return o.style + 9; }, 8, 0,
       [](const THtmlData& d) { return d.Style().DataText().FontSize == 0; }},
      {"data style 6 kept", [](auto& o) { return o.style + 8; }, 6, 6,
       [](const THtmlData& d) { return d.Style().DataText().Style == 6; }},
      {"italic flag 5", [](auto& o) { return o.style + 267; }, 5, 1,
       [](const THtmlData& d) { return d.Style().DataText().Italic; }},
      {"column headers 0xFF", [](auto& o) { return o.style + 280; }, 0xFF, 1,
       [](const THtmlData& d) { return d.Style().ColumnHeaders(); }},
      {"table width kind 3", [](auto& o) { return o.style + 283; }, 3, 0,
       [](const THtmlData& d) { return d.Style().TableWidthKind() == TStyleBlock::AsNeeded; }},
      {"group header size 200", [](auto& o) { return o.style + 573; }, 200, 0,
       [](const THtmlData& d) { return d.Style().GroupHeaderText().FontSize == 0; }},
      {"page menu 4", [](auto& o) { return o.pageA[0] + 544; }, 4, 0,
       [](const THtmlData& d) { return d.MainPage().Attributes().Menu() == 0; }},
      {"page prolog flag 2", [](auto& o) { return o.pageA[1] + 0; }, 2, 1,
       [](const THtmlData& d) { return d.Level2Page().Attributes().IncludeProlog(); }},
      {"page padding", [](auto& o) { return o.pageA[0] + 559; }, 1, 0,
       [](const THtmlData& d) { return !d.MainPage().Attributes().UseTopMarginColour(); }},
      {"columns 100", [](auto& o) { return o.pageB[2] + 0; }, 100, 0,
       [](const THtmlData& d) { return d.Level3Page().GroupBody().Columns() == 0; }},
      {"columns 99 kept", [](auto& o) { return o.pageB[2] + 0; }, 99, 99,
       [](const THtmlData& d) { return d.Level3Page().GroupBody().Columns() == 99; }},
      {"group body style 9", [](auto& o) { return o.pageB[0] + 1; }, 9, 0,
       [](const THtmlData& d) { return d.MainPage().GroupBody().TextStyle().Style == 0; }},
      {"header source 2", [](auto& o) { return o.header[0] + 0; }, 2, 0,
       [](const THtmlData& d) { return d.MainPage().Header().SourceKind() == 0; }},
      {"header title style 7", [](auto& o) { return o.header[0] + 520; }, 7, 2,
       [](const THtmlData& d) { return d.MainPage().Header().TitleText().Style == 2; }},
      {"picture alignment 4", [](auto& o) { return o.header[1] + 1038; }, 4, 0,
       [](const THtmlData& d) { return d.Level2Page().Header().Alignment() == 0; }},
      {"menu style 8", [](auto& o) { return o.menu1 + 4; }, 8, 0,
       [](const THtmlData& d) { return d.MainPage().VerticalMenu().TextStyle().Style == 0; }},
      {"menu bold 3", [](auto& o) { return o.menu1 + 6 + 2 + 6; }, 3, 1,
       [](const THtmlData& d) { return d.MainPage().VerticalMenu().TextStyle().Bold; }},
      {"field label size 9", [](auto& o) { return o.field[0] + 521; }, 9, 0,
       [](const THtmlData& d) { return d.DataFields().Item(0)->LabelText().FontSize == 0; }},
      {"field total 7", [](auto& o) { return o.field[1] + 1051; }, 7, 1,
       [](const THtmlData& d) { return d.DataFields().Item(1)->CalculateTotal(); }},
  };
  // Each case patches a fresh fixture, so the cases cannot affect each other.
  for (const PatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    FixtureOffsets at;
    QByteArray file = FixtureFile(&at);
    const qsizetype pos = c.where(at);
    file[pos] = char(c.value);
    THtmlData d;
    // A hand-edited value never makes the load fail; it only falls back to the default.
    ASSERT_TRUE(LoadBytes(d, file));
    EXPECT_TRUE(c.check(d));
    QByteArray expected = file;
    expected[pos] = char(c.writtenBack);
    // The saved bytes equal the patched file with only that one byte changed to writtenBack, so no
    // other byte moves or changes.
    EXPECT_EQ(Saved(d), expected);
  }
}

// ---------------------------------------------------------------- short strings

TEST_F(HtmlDataTest, ShortStringsAreCutOnACharacterBoundary) {
  THtmlData d;
  d.MainPage().Attributes().SetTitle(QString(300, 'a'));
  // Short strings hold at most 255 characters, so 300 'a' become 255.
  EXPECT_EQ(d.MainPage().Attributes().Title(), QString(255, 'a'));
  const QString e300(300, QChar(0xE9));
  d.MainPage().Header().SetTitle(e300);
  // Each 0xE9 takes two bytes when stored, so the 255-byte limit allows 127 of them (254 bytes); a
  // 128th would need 256.
  EXPECT_EQ(d.MainPage().Header().Title(), QString(127, QChar(0xE9)));
  d.SetName(e300);
  EXPECT_EQ(d.Name(), QString(127, QChar(0xE9)));
  TTextStyle s;
  s.FontName = QString(300, 'f');
  d.Style().SetLabelText(s);
  // The font name of a text style is cut the same way, to 255 single-byte characters.
  EXPECT_EQ(d.Style().LabelText().FontName, QString(255, 'f'));

  // Stored as the length byte 254 and 127 two-byte characters.
  const QByteArray saved = Saved(d);
  THtmlData back;
  ASSERT_TRUE(LoadBytes(back, saved));
  EXPECT_EQ(back.MainPage().Header().Title(), QString(127, QChar(0xE9)));
  EXPECT_EQ(back.Name(), QString(127, QChar(0xE9)));
  EXPECT_EQ(back, d);
  // The length byte after the name's tag is 0xFE, the 254 bytes of the 127 characters.
  EXPECT_EQ(saved.mid(8, 2), QByteArray::fromHex("06fe"));
}

TEST_F(HtmlDataTest, DataFieldNamesOfAnyLengthRoundTrip) {
  THtmlData d;
  d.DataFields().Add(test::kFixtureLongName);     // first byte 0x14
  d.DataFields().Add(QString(255, 'n'));          // first byte 0xFF
  d.DataFields().Add("E");                        // first byte 0x01, the list-begin tag
  d.DataFields().Add(QString());                  // would read as the end of the list
  d.DataFields().Add("Notes");
  d.SaveToFile();
  THtmlData back;
  ASSERT_TRUE(back.LoadFromFile());
  // Five fields were added but four come back: the empty name is not kept.
  ASSERT_EQ(back.DataFields().Count(), 4);
  EXPECT_EQ(back.DataFields().Item(0)->FieldName(), test::kFixtureLongName);
  EXPECT_EQ(back.DataFields().Item(1)->FieldName(), QString(255, 'n'));
  EXPECT_EQ(back.DataFields().Item(2)->FieldName(), "E");
  EXPECT_EQ(back.DataFields().Item(3)->FieldName(), "Notes");
  // A definition saved with no description reads back an empty list.
  EXPECT_EQ(back.Description, QStringList());
}

// ---------------------------------------------------------------- copies and lists

TEST_F(HtmlDataTest, CopiesAreDeep) {
  THtmlData source;
  ASSERT_TRUE(LoadBytes(source, FixtureFile()));
  // The Work part holds working state that is not copied, so the copy below starts with 0.
  source.MainPage().Work.groupColumn = 3;
  THtmlData copy(source);
  EXPECT_EQ(copy, source);
  EXPECT_EQ(Saved(copy), Saved(source));
  EXPECT_EQ(copy.MainPage().Work.groupColumn, 0);

  // Every change to the copy below must leave the source's saved bytes as they were, proving no
  // part is shared.
  const QByteArray before = Saved(source);
  copy.MainPage().VerticalMenu().Item(0)->SetText("changed");
  copy.MainPage().HorizontalMenu().Delete(1);
  copy.MainPage().Header().Text << "more";
  copy.DataFields().Item(0)->SetDisplayName("changed");
  copy.DataFields().Add("Keywords");
  copy.Level3Page().Attributes().SetTitle("changed");
  copy.LinkFields.clear();
  EXPECT_EQ(Saved(source), before);

  // Copying a page leaves the working state of the target alone.
  TPageData page;
  page.Work.groupColumn = 5;
  page.Work.attributesFromTemplate = true;
  // Assign copies the stored content of a page but leaves its working state alone, so the 5 and
  // the flag survive.
  page.Assign(source.MainPage());
  EXPECT_EQ(page, source.MainPage());
  EXPECT_EQ(page.Work.groupColumn, 5);
  EXPECT_TRUE(page.Work.attributesFromTemplate);
}

TEST_F(HtmlDataTest, ListOperationsIgnoreIndexesOutOfRange) {
  THtmlMenu menu;
  menu.Add().SetText("one");
  menu.Add().SetText("two");
  menu.Add().SetText("three");
  // Deleting at -1 or at the count is ignored, and Item() returns nullptr for either index.
  for (int index : {-1, 3}) {
    menu.Delete(index);
    EXPECT_EQ(menu.Count(), 3);
    EXPECT_EQ(menu.Item(index), nullptr);
  }
  // Moving item 0 to index 2 turns "one, two, three" into "two, three, one"; deleting index 1 then
  // removes "three".
  menu.Move(0, 2);
  EXPECT_EQ(menu.Item(2)->Text(), "one");
  menu.Delete(1);
  EXPECT_EQ(menu.Item(1)->Text(), "one");
  THtmlMenu copy;
  copy.Assign(menu);
  // Clearing the original leaves the two items assigned to the copy.
  menu.Clear();
  EXPECT_EQ(menu.Count(), 0);
  EXPECT_EQ(copy.Count(), 2);

  TDataFields fields;
  fields.Add("A");
  fields.Add("B");
  // Out-of-range deletes are ignored for data fields as well; deleting index 0 shifts "B" down.
  fields.Delete(-1);
  fields.Delete(2);
  EXPECT_EQ(fields.Count(), 2);
  fields.Delete(0);
  EXPECT_EQ(fields.Item(0)->FieldName(), "B");
}

// ---------------------------------------------------------------- templates

TEST_F(HtmlDataTest, SavingUnderAnExistingNameReplacesAndMovesToTheEnd) {
  THtmlList list;
  THtmlData working;
  working.Style().SetBorderWidth(3);
  list.SaveTemplate(working, "Work", {"first"});
  list.SaveTemplate(working, "Home", {"home"});
  working.Style().SetBorderWidth(5);
  // Names are matched without regard to case: "WORK" replaces "Work", takes the new spelling and
  // moves to the end, after "Home".
  list.SaveTemplate(working, "WORK", {"second", "lines"});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0)->Name(), "Home");
  EXPECT_EQ(list.Item(1)->Name(), "WORK");
  EXPECT_EQ(list.Item(1)->Description, QStringList({"second", "lines"}));
  EXPECT_EQ(list.Item(1)->Style().BorderWidth(), 5);
  // Find() ignores case too: "home" finds "Home" at index 0.
  EXPECT_EQ(list.Find("home"), 0);
  // Saving a template over itself under another case of its name.
  list.SaveTemplate(*list.Item(0), "HOME", {"again"});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1)->Name(), "HOME");
  // The template saved over itself keeps its content (border width 3) while it moves to the end
  // under the new spelling.
  EXPECT_EQ(list.Item(1)->Style().BorderWidth(), 3);
  // After the move "HOME" is at 0 and "WORK" at 1, the order that is saved and checked below.
  list.Move(1, 0);
  EXPECT_EQ(list.Find("nothing"), THtmlList::kNotFound);

  list.Delete(-1);
  list.Delete(list.Count());
  EXPECT_EQ(list.Count(), 2);

  list.SaveToFile();
  THtmlList back;
  // A load replaces the list's content: the stale template is gone once the file is read.
  back.SaveTemplate(working, "stale", {});
  ASSERT_TRUE(back.LoadFromFile());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(*back.Item(0), *list.Item(0));
  EXPECT_EQ(*back.Item(1), *list.Item(1));
  back.Delete(0);
  EXPECT_EQ(back.Item(0)->Name(), "WORK");
}

TEST_F(HtmlDataTest, LoadedTemplateArrivesWithoutItsDescription) {
  THtmlList list;
  THtmlData source;
  ASSERT_TRUE(LoadBytes(source, FixtureFile()));
  list.SaveTemplate(source, "Sites", {"kept in the list"});
  THtmlData working;
  // Index 1 does not exist in a list of one, so the load fails and the working definition stays at
  // its defaults.
  EXPECT_FALSE(list.LoadTemplate(1, working));
  EXPECT_EQ(working, THtmlData());
  ASSERT_TRUE(list.LoadTemplate(0, working));
  // A loaded template arrives without its description; the list keeps it.
  EXPECT_TRUE(working.Description.isEmpty());
  EXPECT_EQ(list.Item(0)->Description, QStringList({"kept in the list"}));
  working.Description = list.Item(0)->Description;
  EXPECT_EQ(working, *list.Item(0));
  // Changes to the loaded copy must not reach the template held in the list.
  working.DataFields().Clear();
  working.MainPage().VerticalMenu().Item(0)->SetLink("X.HTM");
  EXPECT_EQ(list.Item(0)->DataFields().Count(), 2);
  EXPECT_EQ(list.Item(0)->MainPage().VerticalMenu().Item(0)->Link(), "B.HTM");
}

TEST_F(HtmlDataTest, DamagedTemplateListKeepsTheTemplatesReadWhole) {
  THtmlList list;
  THtmlData a("A"), b("B");
  b.DataFields().Add("Title");
  list.SaveTemplate(a, "A", {});
  list.SaveTemplate(b, "B", {"b"});
  StreamWriter w;
  list.SaveTo(w);
  const QByteArray file = w.Bytes();
  THtmlList back;
  // Cutting the last three bytes damages only the second template, so the first, read whole, is
  // kept.
  StreamReader cut(file.left(file.size() - 3));
  EXPECT_FALSE(back.LoadFrom(cut));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back.Item(0)->Name(), "A");

  QByteArray wrong = file;
  // A wrong signature makes the load fail and empties the list, even though it held one template
  // from the load before.
  wrong[1] = '#';
  StreamReader r(wrong);
  EXPECT_FALSE(back.LoadFrom(r));
  EXPECT_EQ(back.Count(), 0);
  EXPECT_FALSE(back.LoadFromFile(Settings("missing.dat")));
}

TEST_F(HtmlDataTest, FailedSaveRaisesAndKeepsTheOldFile) {
  THtmlData d("old");
  d.SaveToFile();
  const QByteArray old = test::ReadAll(Settings("html1.dat"));
  // A path in a directory that does not exist makes the save raise StreamError.
  EXPECT_THROW(THtmlData("new").SaveToFile(Settings("no/such/dir/html1.dat")), StreamError);
  // The target is a directory: the save fails before anything is replaced.
  QDir().mkpath(Settings("blocked.dat"));
  EXPECT_THROW(THtmlList().SaveToFile(Settings("blocked.dat")), StreamError);
  // Neither failed save touched the html1.dat written before them.
  EXPECT_EQ(test::ReadAll(Settings("html1.dat")), old);
}

}  // namespace
}  // namespace quillary
