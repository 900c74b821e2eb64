#include "settings_window/services_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include "output_files/texts.h"

MessageAnswer QtMessageBoxes::Show(const std::string& text, MessageIcon icon,
                                   MessageButtons buttons) {
  QMessageBox::Icon qtIcon = QMessageBox::Information;
  switch (icon) {
    case MessageIcon::Information:
      qtIcon = QMessageBox::Information;
      break;
    case MessageIcon::Exclamation:
      qtIcon = QMessageBox::Warning;
      break;
    case MessageIcon::Question:
      qtIcon = QMessageBox::Question;
      break;
    case MessageIcon::Critical:
      qtIcon = QMessageBox::Critical;
      break;
  }
  const bool yesNo = buttons == MessageButtons::YesNo;
  QMessageBox box(
      qtIcon,
      QString::fromUtf8(texts::kAppTitle.data(), static_cast<qsizetype>(texts::kAppTitle.size())),
      QString::fromStdString(text), yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
      parent_);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(yesNo ? QMessageBox::Yes : QMessageBox::Ok);
  box.setWindowModality(Qt::ApplicationModal);
  const int answer = box.exec();
  if (!yesNo) return MessageAnswer::Ok;
  return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void KeepNoDialogSettings() {
#ifndef _WIN32
  // The dialog keeps them in the user's settings of the organisation
  // "QtProject", in the native format. Under a "folder" that is a device,
  // which no one (root included) can make a folder, they are never found
  // nor written. (On Windows the program shows the system's own dialog.)
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("/dev/null"));
#endif
}

QtSaveDialog::QtSaveDialog() = default;
QtSaveDialog::~QtSaveDialog() {
  if (dialog_ && dialog_->parent() == nullptr) delete dialog_;
}

QStringList ToNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString pattern = QLatin1Char('(') + parts[i + 1] + QLatin1Char(')');
    // Qt reads the pattern from the parentheses of the description.
    filters << (parts[i].contains(pattern) ? parts[i] : parts[i] + QLatin1Char(' ') + pattern);
  }
  return filters;
}

void QtSaveDialog::ShowSave() {
  if (!dialog_) {
    dialog_ = new QFileDialog(parent_);
    dialog_->setObjectName(QStringLiteral("CommonDialog1"));
    dialog_->setAcceptMode(QFileDialog::AcceptSave);
    dialog_->setFileMode(QFileDialog::AnyFile);
    // The command asks its own replace question; the name is used as typed.
    dialog_->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog_->setWindowModality(Qt::ApplicationModal);
  }
  const QStringList filters = ToNameFilters(filter_);
  dialog_->setNameFilters(filters);
  if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) {
    dialog_->selectNameFilter(filters[filterIndex_ - 1]);
  }
  // After the file type, which would otherwise give the name its extension.
  if (!initialPath_.empty()) {
    const QFileInfo initial(QString::fromStdString(initialPath_));
    dialog_->setDirectory(initial.absolutePath());
    dialog_->selectFile(initial.fileName());
    initialPath_.clear();
  }
  fileName_.clear();
  if (dialog_->exec() == QDialog::Accepted && !dialog_->selectedFiles().isEmpty()) {
    fileName_ = QDir::toNativeSeparators(dialog_->selectedFiles().constFirst()).toStdString();
  }
}

QFileDialog* QtSaveDialog::shownDialog() const {
  return dialog_ && dialog_->isVisible() ? dialog_.data() : nullptr;
}

void QtProgramEnd::End(int status) {
  status_ = status;
  if (window_) {
    window_->setEnabled(false);
    window_->hide();
  }
  QCoreApplication::exit(status);
}
