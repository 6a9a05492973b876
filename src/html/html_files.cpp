// Where the definition files live: html1.dat and htmls1.dat in SettingsDir,
// and the report directory's default. Kept apart from the object model so
// that the readers can be built without the option store.
#include "html/html_data.h"

#include "shell/options.h"
#include "shell/tagged_stream.h"

namespace quillary {
namespace {

QString SettingsPath(const QString& fileName, const char* defaultName) {
  return fileName.isEmpty() ? Opt().SettingsFile(defaultName) : fileName;
}

}  // namespace

QString DefaultReportDir() { return Opt().SettingsDir + "/html"; }

bool THtmlData::LoadFromFile(const QString& fileName) {
  try {
    StreamReader r = StreamReader::FromFile(SettingsPath(fileName, "html1.dat"));
    return LoadFrom(r);
  } catch (const StreamError&) {
    return false;
  }
}

void THtmlData::SaveToFile(const QString& fileName) const {
  StreamWriter w;
  SaveTo(w);
  w.SaveToFile(SettingsPath(fileName, "html1.dat"));
}

bool THtmlList::LoadFromFile(const QString& fileName) {
  Clear();
  try {
    StreamReader r = StreamReader::FromFile(SettingsPath(fileName, "htmls1.dat"));
    return LoadFrom(r);
  } catch (const StreamError&) {
    return false;
  }
}

void THtmlList::SaveToFile(const QString& fileName) const {
  StreamWriter w;
  SaveTo(w);
  w.SaveToFile(SettingsPath(fileName, "htmls1.dat"));
}

}  // namespace quillary
