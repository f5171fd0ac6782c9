// The message list ("Messages"): the entries of a run's message list with line,
// position and text, and the source of the selected entry (its script file, or
// the schema object's text) with the caret at the reported place. The form
// keeps copies of the entries, so the run's list may be cleared afterwards.
#pragma once

#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QWidget>

#include "core/vocabulary/messages.h"

class QLabel;
class QSplitter;
class QStatusBar;
class QTreeView;
class QsciScintilla;

namespace qln {

// The rows of the message list: one owned copy of each entry.
class TMsgListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { ColLine = 0, ColPos = 1, ColMessage = 2, ColumnCount = 3 };

  using QAbstractTableModel::QAbstractTableModel;

  void SetMessages(const TMsgManager& MsgMngr);
  const TMsgData* Message(int row) const;
  const std::vector<TMsgData>& Messages() const { return messages_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<TMsgData> messages_;
};

class TFormShowErr : public QWidget {
  Q_OBJECT

 public:
  // Status bar panels, left to right.
  enum Panel { PanelCaret = 0, PanelCount = 1, PanelErrors = 2, PanelWarnings = 3, PanelFile = 4 };

  explicit TFormShowErr(QWidget* parent = nullptr);
  ~TFormShowErr() override;

  // Fills the list from a message list and shows the first entry.
  void ShowMessages(const TMsgManager& MsgMngr);

  std::string ScriptFileName;  // the script file the source view shows; empty when none

  QTreeView* Tree() const { return tree_; }
  QsciScintilla* Memo() const { return memo_; }
  TMsgListModel* Model() const { return model_; }
  QString PanelText(Panel panel) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  const TMsgData* FocusedMessage() const;
  // Shows the focused entry's source, while the form is visible.
  void ShowFocusedEntry();
  void ShowEntry(const TMsgData& entry);
  // Loads a script file into the source view; a file that cannot be read is
  // reported through the prompter and leaves the view empty.
  void LoadScript(const std::string& file);
  void MarkMessageLines(const TMsgData* focused);
  void SplitInHalves();
  // Status panel 0: the caret's line and column, counted from 1.
  void ShowCaret(int line, int index);
  void ShowHeaderMenu(const QPoint& at);

  TMsgListModel* model_;        // child of this form
  QTreeView* tree_;             // child of this form
  QsciScintilla* memo_;         // child of this form
  QSplitter* splitter_;         // child of this form
  QStatusBar* status_bar_;      // child of this form
  std::vector<QLabel*> panels_;  // children of the status bar
};

}  // namespace qln
