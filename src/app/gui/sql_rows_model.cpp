/*
 * Serves a fetched result set to Qt views from the one stored copy. SetRows replaces that copy
 * inside a model reset, after which the views ask for counts, headers and cells as they paint. An
 * invalid or out-of-range cell index gives an empty QVariant, which Qt views draw as a blank cell.
 */
#include "app/gui/sql_rows_model.h"

#include <utility>

#include "app/core/qt_text.h"

namespace qln {

TSqlRowsModel::TSqlRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

void TSqlRowsModel::SetRows(TResultSet rows) {
  // The reset brackets the move, so views drop their old indexes along with the rows these pointed
  // to.
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

int TSqlRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Rows.size());
}

int TSqlRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.Columns.size());
}

QVariant TSqlRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const auto& row = rows_.Rows[static_cast<std::size_t>(index.row())];
  // Rows may be shorter than the column list: with 3 columns and a row of 2 values, column 2 stays
  // blank.
  if (static_cast<std::size_t>(index.column()) >= row.size()) return {};
  const TQLNValue& value = row[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      if (value.IsNull()) return QStringLiteral("(null)");
      // Binary values are shown by size: their bytes are no text.
      if (value.Kind() == TFieldKind::fkBytes) return QStringLiteral("(BLOB %1 bytes)").arg(value.Text().size());
      return ToQString(value.AsString());
    case Qt::TextAlignmentRole:
      if (value.Kind() == TFieldKind::fkInteger || value.Kind() == TFieldKind::fkFloat)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant TSqlRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return section + 1;
  if (section < 0 || section >= columnCount()) return {};
  return ToQString(rows_.Columns[static_cast<std::size_t>(section)].Name);
}

}  // namespace qln
