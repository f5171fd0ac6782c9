/*
 * Shows lines of SQL in a small modal-style editor with OK and Cancel, and gives the edited lines
 * back through Lines.
 */
#include "app/gui/edit_sql_dlg.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <Qsci/qsciscintilla.h>

#include "app/core/qt_text.h"
#include "rtl/text.h"

namespace qln {

TEditSQLDlg::TEditSQLDlg(const std::vector<std::string>& text, QWidget* parent) : QDialog(parent) {
  setObjectName("EditSQLDlg");
  setWindowTitle("Edit SQL");
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(bar->addAction("OK"), &QAction::triggered, this, &QDialog::accept);
  connect(bar->addAction("Cancel"), &QAction::triggered, this, &QDialog::reject);
  layout->addWidget(bar);
  memo_ = new QsciScintilla(this);
  memo_->setObjectName("SQLMemo");
  // Set before the text goes in, because the editor converts text to bytes by this mode.
  memo_->setUtf8(true);
  memo_->setText(ToQString(JoinLines(text, "\n")));
  layout->addWidget(memo_, 1);
  auto* status = new QStatusBar(this);
  caret_ = new QLabel(status);
  status->addWidget(caret_);
  layout->addWidget(status);
  // The editor counts from 0 and the label from 1. The text is set before this connection, so the
  // label stays empty until the caret first moves.
  connect(memo_, &QsciScintilla::cursorPositionChanged, this, [this](int line, int index) {
    caret_->setText(QString::asprintf("%5d:%5d", line + 1, index + 1));
  });
  resize(640, 420);
}

std::vector<std::string> TEditSQLDlg::Lines() const {
  return SplitLines(memo_->text().toStdString());
}

}  // namespace qln
