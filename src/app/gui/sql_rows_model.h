// The SQL editor's "Results" grid: a read-only table model over the rows a
// statement fetched, read straight from them: no item and no widget per cell,
// so tens of thousands of rows cost only their values.
#pragma once

#include <QAbstractTableModel>

#include "access/connection/data_set.h"

namespace qln {

class TSqlRowsModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TSqlRowsModel(QObject* parent = nullptr);

  // Takes the rows of a result; an empty result set clears the grid.
  void SetRows(TResultSet rows);
  void Clear() { SetRows({}); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  TResultSet rows_;
};

}  // namespace qln
