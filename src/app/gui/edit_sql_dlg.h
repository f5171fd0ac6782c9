// "Edit SQL": one statement's text in an editor, taken on OK.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QLabel;
class QsciScintilla;

namespace qln {

class TEditSQLDlg final : public QDialog {
  Q_OBJECT

 public:
  TEditSQLDlg(const std::vector<std::string>& text, QWidget* parent = nullptr);
  // The editor's lines.
  std::vector<std::string> Lines() const;
  QsciScintilla* Memo() const { return memo_; }

 private:
  QsciScintilla* memo_;
  QLabel* caret_;
};

}  // namespace qln
