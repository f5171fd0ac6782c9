// The side-by-side view of two definitions: line number and line of the
// master's text on the left, of the target's on the right, the lines aligned
// by their difference and coloured by what changed (white equal, light red
// deleted, light blue added, light green modified). TDiffRowsModel holds the
// two texts and the difference; TDiffGrid is the table that shows it.
#pragma once

#include <cstdint>
#include <vector>

#include <QAbstractTableModel>
#include <QStringList>
#include <QTableView>

#include "app/core/text_diff.h"

namespace qln {

class TDiffRowsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TDiffRowsModel(QObject* parent = nullptr);

  // The side's lines, each followed by CR LF.
  QString Text1() const { return JoinedText(source1_); }
  QString Text2() const { return JoinedText(source2_); }
  // Loads one side; until Compare, only the side loaded last is shown.
  void SetText1(const QString& text);
  void SetText2(const QString& text);
  // Empties the chosen sides' texts; the rows always.
  void Clear(bool left, bool right);
  // Aligns the two texts; nothing unless both have a line.
  void Compare();

  bool IgnoreCase = false;
  bool IgnoreWhiteSpace = false;
  const TDiff& Diff() const { return diff_; }
  const QStringList& Source1() const { return source1_; }
  const QStringList& Source2() const { return source2_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The colours of a difference row's text cells.
  static QColor KindColour(TChangeKind kind);

 private:
  static QString JoinedText(const QStringList& lines);
  void LoadSide(bool left, const QString& text);
  std::vector<std::int32_t> Hashes(const QStringList& lines) const;

  QStringList source1_, source2_;
  std::vector<std::int32_t> hashlist1_, hashlist2_;
  TDiff diff_;
  // What the rows show: before a Compare, the side loaded last alone.
  bool compared_ = false;
  bool shown_left_ = true;
};

class TDiffGrid final : public QTableView {
  Q_OBJECT

 public:
  explicit TDiffGrid(QWidget* parent = nullptr);
  TDiffRowsModel* Rows() const { return rows_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  TDiffRowsModel* rows_;
};

}  // namespace qln
