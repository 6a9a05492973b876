/*
 * Shows the program's messages, text prompts and file pickers with Qt's stock dialogs, each
 * parented to whichever window is active at the moment of the call. Each prompt runs modally and
 * turns the dialog's result into the plain values the Messages interface returns: a MsgAnswer, a
 * bool, or a std::optional that is empty when the user backs out. Help topics resolve to HTML
 * pages under the resource directory, which open in the desktop's browser, and the message box's
 * Help button uses the same lookup.
 */
#include "shell/ui/qt_messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "shell/options.h"
#include "shell/startup.h"
#include "shell/ui/user_dialogs.h"

namespace quillary {

namespace {
// activeWindow() is null when no window of the application has focus, and the dialogs are then
// top-level.
QWidget* Parent() { return QApplication::activeWindow(); }
}  // namespace

void ShowHelpTopic(int topic) {
  // The help pages ship as HTML, one page per topic, with an index page as
  // the fallback for topics that have no page of their own.
  const QString dir = Opt().ResourceDir + "/help";
  // Topic 27, for example, looks for <ResourceDir>/help/topic27.html first.
  QString page = QString("%1/topic%2.html").arg(dir).arg(topic);
  if (!QFileInfo::exists(page)) page = dir + "/index.html";
  // Checked again because index.html may be missing too; only then does the user get the text box
  // below.
  if (QFileInfo::exists(page)) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    return;
  }
  QMessageBox::information(Parent(), product::kAppTitle,
                           QString("Help topic %1 is not installed.").arg(topic));
}

MsgAnswer QtMessages::Show(MsgKind kind, const QString& text, MsgButtons buttons,
                           int helpTopic) {
  QMessageBox box(Parent());
  box.setWindowTitle(product::kAppTitle);
  box.setText(text);
  switch (kind) {
    case MsgKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgKind::Information: box.setIcon(QMessageBox::Information); break;
    case MsgKind::Confirmation: box.setIcon(QMessageBox::Question); break;
  }
  QMessageBox::StandardButtons set;
  switch (buttons) {
    case MsgButtons::Ok: set = QMessageBox::Ok; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::OkHelp: set = QMessageBox::Ok | QMessageBox::Help; break;
    case MsgButtons::YesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
      break;
    case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
  }
  box.setStandardButtons(set);
  // With a topic of 0, or a button set without Help, Qt's own handling stays: Help closes the box
  // like any other button and Show returns MsgAnswer::Help.
  if (helpTopic && buttons == MsgButtons::OkHelp) {
    // Help opens the topic without closing the box.
    QAbstractButton* help = box.button(QMessageBox::Help);
    // Drops every connection on the button, including the one through which QMessageBox closes
    // itself, so only the lambda below reacts to a click.
    help->disconnect();
    QObject::connect(help, &QAbstractButton::clicked, [helpTopic] { ShowHelpTopic(helpTopic); });
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Help: return MsgAnswer::Help;
    // Ok, and any result not listed above, comes here.
    default: return MsgAnswer::Ok;
  }
}

std::optional<QString> QtMessages::InputQuery(const QString& caption,
                                              const QString& prompt,
                                              const QString& initial) {
  bool ok = false;
  QString v = QInputDialog::getText(Parent(), caption, prompt, QLineEdit::Normal,
                                    initial, &ok);
  // Cancel gives nullopt, while OK on an empty field gives an empty string, so callers can tell
  // the two apart.
  if (!ok) return std::nullopt;
  return v;
}

bool QtMessages::TypedConfirmation(const QString& caption, const QString& prompt) {
  bool ok = false;
  QString v = QInputDialog::getText(Parent(), caption, prompt, QLineEdit::Normal,
                                    QString(), &ok);
  // The word must match exactly: "yes" or " YES" is refused, and so is Cancel.
  return ok && v == "YES";
}

std::optional<LoginTexts> QtMessages::LoginQuery(const LoginPrompt& prompt) {
  return TLoginDlg::Execute(prompt, Parent());
}

std::optional<QString> QtMessages::ChooseOpenFile(const QString& caption,
                                                  const QString& dir,
                                                  const QString& filter) {
  QString f = QFileDialog::getOpenFileName(Parent(), caption, dir, filter);
  // The file dialogs return an empty string on cancel, and that becomes nullopt here and in the
  // two functions below.
  if (f.isEmpty()) return std::nullopt;
  return f;
}

std::optional<QString> QtMessages::ChooseSaveFile(const QString& caption,
                                                  const QString& dir,
                                                  const QString& filter) {
  QString f = QFileDialog::getSaveFileName(Parent(), caption, dir, filter);
  if (f.isEmpty()) return std::nullopt;
  return f;
}

std::optional<QString> QtMessages::ChooseDirectory(const QString& caption,
                                                   const QString& dir) {
  QString f = QFileDialog::getExistingDirectory(Parent(), caption, dir);
  if (f.isEmpty()) return std::nullopt;
  return f;
}

}  // namespace quillary
