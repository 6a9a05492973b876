// Screenshots of the main window with 50 records at two window sizes (run by
// hand): main_window_shots OUTDIR [scheme]. With "scheme" the database has a
// colour scheme of its own and "Set Colors" is grabbed as well.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include "mainwin/color_scheme.h"
#include "mainwin/color_templates.h"
#include "mainwin/ui/color_dlg.h"
#include "mainwin/ui/color_grid.h"
#include "mainwin/ui/load_colors_dlg.h"
#include "mainwin/ui/main_window.h"
#include "shell/options.h"
#include "tables/database.h"

using namespace quillary;

int main(int argc, char** argv) {
  // Offscreen unless the caller chose a platform, so the shots can be taken without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString out = argc > 1 ? argv[1] : ".";
  QTemporaryDir home;
  // The home variable is set before Opt().Reset, so the reset options are built over the temporary
  // directory.
  qputenv("QUILLARY_HOME", home.path().toUtf8());
  Opt().Reset();
  Opt().InitDirectories(home.path(), QUILLARY_TEST_SHARE_DIR);
  // User data and settings both point at the public data directory, so the window opens the
  // database built below.
  Opt().UserDataDir = Opt().PublicDataDir();
  Opt().SettingsDir = Opt().UserDataDir;
  QDir().mkpath(Opt().CurrentDbDir);
  const char* names[] = {"Acme Tools", "Apex Travel", "Birch Books", "Blue Harbor Cafe", "Cedar Clinic",
                         "Cobalt Systems", "Delta Florist", "Eagle Optics", "Fjord Outfitters", "Granite Bank",
                         "Harbor Lights", "Iris Gallery", "Juniper Press", "Kestrel Air", "Lumen Labs",
                         "Maple Market", "Mango Studio", "Nimbus Cloud", "Orchid Spa", "Pear Tree Inn",
                         "Quartz Watches", "Raven Records", "Sage Garden", "Tidal Surf Shop", "Umber Pottery",
                         "Vale Vineyards", "Willow Yoga", "Xylo Music", "Yarrow Herbs", "Zephyr Bikes"};
  // Exits with 1 when the database cannot be opened.
  if (!tables::OpenDatabase()) return 1;
  dbase::Table& t = tables::Db().Data;
  for (int i = 0; i < 50; ++i) {
    t.Append();
    t.SetText(1, "2");
    // Fifty records reuse thirty names: from index 30 on they get " II". Index 35 gives "Cobalt
    // Systems II".
    const std::string title = names[i % 30] + std::string(i >= 30 ? " II" : "");
    t.SetText(2, title);
    std::string host = title;
    // The host is the title lower-cased with spaces turned into hyphens, so "Cobalt Systems II"
    // becomes "cobalt-systems-ii".
    for (char& c : host) c = c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    t.SetText(3, "https://www." + host + ".example.com/");
    // The category cycles by i % 3: Shopping, Services, Leisure.
    t.SetText(4, i % 3 == 0 ? "Shopping" : i % 3 == 1 ? "Services" : "Leisure");
    t.SetText(6, "keywords " + std::to_string(i));
    t.Post();
  }
  // Index on field 2 is created, applied and saved, so the window opens with the records in that
  // order.
  tables::Db().Index.Create(2, false, 0, false);
  tables::Db().Index.ApplySort();
  tables::Db().Index.SaveSort();
  // Closed and reset so the window opens the database itself when it is created.
  tables::CloseDatabase();
  tables::Db().Reset();

  const bool scheme = argc > 2 && QString(argv[2]) == "scheme";
  if (scheme) {
    // Teal and navy with yellow selections: every element off its default.
    const QByteArray bytes("\x0f\x02\x03\x0c\x00\x0b\x0e\x02\x0c\x03\x06\x01\x02\x0b\x0b\x0c\x03"
                           "\x00\x0c\x00\x0b\x0c\x0d\x03\x02\x0b\x02",
                           27);
    QFile f(SchemeFilePath());
    // Anything short of all 27 bytes written ends the run with 1.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != 27) return 1;
  }
  TForm3 w;
  w.show();
  for (const QSize& s : {QSize(820, 580), QSize(1280, 860)}) {
    w.resize(s);
    for (int i = 0; i < 10; ++i) app.processEvents();
    // Only the larger size selects "M" and shows its first record, so the two shots differ in
    // content as well as size.
    if (s.width() > 1000) {
      w.SelectLetter('M');
      w.ShowRecord(1);
    }
    for (int i = 0; i < 10; ++i) app.processEvents();
    w.grab().save(out + QString("/main_window_%1x%2.png").arg(s.width()).arg(s.height()));
  }
  if (scheme) {
    TColorDlg dlg(color_callers::RecordButtons(), &w);
    dlg.show();
    // Choice 1 is checked before the grab, so the grid shows that element's mark.
    dlg.Choice(1)->setChecked(true);
    for (int i = 0; i < 10; ++i) app.processEvents();
    dlg.grab().save(out + "/set_colors.png");
    TColorDlg labels(color_callers::Labels(), &w);
    labels.show();
    labels.Grid()->setFocus();
    for (int i = 0; i < 10; ++i) app.processEvents();
    labels.grab().save(out + "/set_colors_labels.png");
    TColorList templates;
    // The current scheme, as loaded from the file written above, and the defaults become the two
    // templates the load dialog lists.
    templates.Add("Harbour", Scheme().Bytes());
    templates.Add("Plain", ColorScheme::Defaults());
    templates.Save(TColorList::FilePath());
    TLoadColorsDlg load(&w);
    load.show();
    for (int i = 0; i < 10; ++i) app.processEvents();
    load.grab().save(out + "/load_color_template.png");
  }
  w.Teardown();
  return 0;
}
