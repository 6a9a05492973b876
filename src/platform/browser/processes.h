// This user's running browsers as /proc shows them: which family a process
// belongs to and the options of its command line the link needs.
#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

namespace quillary::browser {

enum class Family { None, Chromium, Firefox };

struct BrowserProcess {
  pid_t pid = 0;
  QStringList argv;
  Family family = Family::None;
};

// The family by the program's file name ("chromium", "google-chrome",
// "firefox-esr", ...).
Family FamilyOf(const QString& program);
// The value of `--name=value` or `--name value` (Firefox also `-name value`);
// empty when absent.
QString OptionValue(const QStringList& argv, const QString& name);
bool HasOption(const QStringList& argv, const QString& name);

// The browsers this user runs, main processes only (a Chromium helper
// carries "--type="), in /proc order.
std::vector<BrowserProcess> RunningBrowsers();
bool ProcessAlive(pid_t pid);

}  // namespace quillary::browser
