/*
 * Holds two texts as lines with one hash per line, aligns them with TDiff and presents the result
 * as a four-column table. Loading a side drops the previous alignment; Compare makes a new one
 * from both hash lists, and from then on each table row is a difference record instead of a line
 * of one text. The delegate paints cells from the model's data and also reads the model's texts
 * directly, and the grid keeps the number columns fixed while the text columns share the rest.
 */
#include "app/gui/diff_grid.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>

#include "rtl/text.h"

namespace qln {

namespace {

constexpr int kNumberWidth = 40;
constexpr int kRowHeight = 17;

// The separator lines between the columns and the frame of the current row.
class TDiffCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Paints the cell entirely by itself, without the base class, so the style's selection
  // background does not hide the difference colours; the current row gets a dotted frame instead.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect r = option.rect;
    painter->save();
    painter->fillRect(r, index.data(Qt::BackgroundRole).value<QColor>());
    painter->setClipRect(r);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(r.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    // The cast is unchecked: the view must use a TDiffRowsModel directly, with no proxy model
    // between them.
    const auto* rows = static_cast<const TDiffRowsModel*>(index.model());
    // With both texts empty there are no separator lines, so the grid is a blank area.
    if (!rows->Source1().isEmpty() || !rows->Source2().isEmpty()) {
      switch (index.column()) {
        case 0:
        case 2:
          painter->setPen(Qt::white);
          painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
          break;
        case 1:
          painter->setPen(QColor(0x33, 0x33, 0x33));
          painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
          painter->setPen(QColor(0xC0, 0xC0, 0xC0));
          painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
          break;
        default:
          painter->setPen(QColor(0xC0, 0xC0, 0xC0));
          painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
          break;
      }
    }
    painter->restore();
    // The current row is framed as a whole, from the first column to the last.
    if ((option.state & QStyle::State_Selected) != 0 && index.column() == 3) {
      const auto* view = qobject_cast<const QTableView*>(option.widget);
      painter->save();
      painter->setPen(QPen(option.palette.color(QPalette::Text), 1, Qt::DotLine));
      // The frame reaches left beyond this cell to column 0, so it must not be clipped to the
      // cell.
      painter->setClipping(false);
      const int left = view != nullptr ? view->columnViewportPosition(0) : r.left();
      // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the corner
      // is pulled in by one to stay inside the row.
      painter->drawRect(QRect(QPoint(left, r.top()), QPoint(r.right() - 1, r.bottom() - 1)));
      painter->restore();
    }
  }
};

}  // namespace

// ---- TDiffRowsModel

TDiffRowsModel::TDiffRowsModel(QObject* parent) : QAbstractTableModel(parent) {}

QString TDiffRowsModel::JoinedText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + "\r\n";
  return text;
}

// The two ignore flags count as they stand when a side is loaded; after changing one, the text has
// to be loaded again for its hashes to follow.
std::vector<std::int32_t> TDiffRowsModel::Hashes(const QStringList& lines) const {
  std::vector<std::int32_t> hashes;
  hashes.reserve(static_cast<std::size_t>(lines.size()));
  for (const QString& line : lines)
    hashes.push_back(static_cast<std::int32_t>(HashLine(line, IgnoreCase, IgnoreWhiteSpace)));
  return hashes;
}

void TDiffRowsModel::LoadSide(bool left, const QString& text) {
  beginResetModel();
  (left ? source1_ : source2_).clear();
  QStringList lines;
  for (const std::string& line : SplitLines(text.toStdString())) lines << QString::fromStdString(line);
  (left ? source1_ : source2_) = lines;
  (left ? hashlist1_ : hashlist2_) = Hashes(lines);
  // The old records hold line indexes into the replaced text, so they go along with it.
  diff_.Clear();
  compared_ = false;
  shown_left_ = left;
  endResetModel();
}

void TDiffRowsModel::SetText1(const QString& text) {
  LoadSide(true, text);
}

void TDiffRowsModel::SetText2(const QString& text) {
  LoadSide(false, text);
}

void TDiffRowsModel::Clear(bool left, bool right) {
  beginResetModel();
  if (left) {
    source1_.clear();
    hashlist1_.clear();
  }
  if (right) {
    source2_.clear();
    hashlist2_.clear();
  }
  diff_.Clear();
  compared_ = false;
  // The left side is shown if it still has lines, otherwise the right one, which may be empty too.
  shown_left_ = !source1_.isEmpty();
  endResetModel();
}

void TDiffRowsModel::Compare() {
  // If either side has no lines, the rows stay as they were before the call.
  if (hashlist1_.empty() || hashlist2_.empty()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Two lines of equal hash are the same line only when their texts are: a
  // CRC is shared by different texts now and then.
  const TDiff::TSameItems same = [this](int i, int j) {
    return NormalisedLine(source1_[i], IgnoreCase, IgnoreWhiteSpace) ==
           NormalisedLine(source2_[j], IgnoreCase, IgnoreWhiteSpace);
  };
  beginResetModel();
  // The hashes find candidates fast and `same` confirms them by text. If Execute returns false,
  // compared_ stays false and the table shows the side loaded last.
  const bool done = diff_.Execute(hashlist1_.data(), hashlist2_.data(), static_cast<int>(hashlist1_.size()),
                                  static_cast<int>(hashlist2_.size()), same);
  QGuiApplication::restoreOverrideCursor();
  compared_ = done;
  endResetModel();
}

int TDiffRowsModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // At least one row is kept, so the table is never without a row even when there is nothing to
  // show.
  if (compared_) return std::max(1, diff_.Count());
  // Before a comparison the longer text sets the count: with 3 and 5 lines there are 5 rows, and
  // if the 3-line side is shown, the last two are empty.
  return static_cast<int>(std::max<qsizetype>({1, source1_.size(), source2_.size()}));
}

int TDiffRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 4;
}

QColor TDiffRowsModel::KindColour(TChangeKind kind) {
  switch (kind) {
    case TChangeKind::ckAdd: return QColor(0xAA, 0xAA, 0xFF);
    case TChangeKind::ckDelete: return QColor(0xFF, 0xAA, 0xAA);
    case TChangeKind::ckModify: return QColor(0xAA, 0xFF, 0xAA);
    case TChangeKind::ckNone: break;
  }
  return Qt::white;
}

// Columns 0 and 1 are the left side's number and text, 2 and 3 the right side's. After a
// comparison the row picks a record, and the record gives the line index for each side.
QVariant TDiffRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int row = index.row(), col = index.column();
  const bool left = col < 2;
  if (role == Qt::BackgroundRole) {
    // With no records every cell is white, the number columns included.
    if (!compared_ || diff_.Count() == 0) return QColor(Qt::white);
    if ((col == 1 || col == 3) && row < diff_.Count()) return KindColour(diff_.Compare(row).Kind);
    return QApplication::palette().color(QPalette::Button);
  }
  if (role != Qt::DisplayRole) return {};
  const QStringList& source = left ? source1_ : source2_;
  int line = row;
  if (compared_) {
    if (row >= diff_.Count()) return {};
    const TCompareRec& rec = diff_.Compare(row);
    // An added line has no counterpart on the left and a deleted one none on the right; those
    // cells stay empty, which keeps the two sides aligned.
    if (left ? rec.Kind == TChangeKind::ckAdd : rec.Kind == TChangeKind::ckDelete) return {};
    line = left ? rec.oldIndex1 : rec.oldIndex2;
  } else if (left != shown_left_) {
    return {};
  }
  if (line < 0 || line >= source.size()) return {};
  // Line indexes start at 0 and the numbers shown at 1, so index 0 shows as "1".
  return (col % 2 == 0) ? QVariant(QString::number(line + 1)) : QVariant(source[line]);
}

// ---- TDiffGrid

TDiffGrid::TDiffGrid(QWidget* parent) : QTableView(parent), rows_(new TDiffRowsModel(this)) {
  setObjectName("DiffGrid1");
  setModel(rows_);
  setItemDelegate(new TDiffCellDelegate(this));
  horizontalHeader()->hide();
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The minimum goes down first, because a header does not let its sections be smaller than its
  // minimum size.
  verticalHeader()->setMinimumSectionSize(kRowHeight);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setShowGrid(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(false);
  setColumnWidth(0, kNumberWidth);
  setColumnWidth(2, kNumberWidth);
  // Puts the number columns back to their width after every load, clear or comparison, since each
  // of them resets the model.
  connect(rows_, &QAbstractItemModel::modelReset, this, [this] {
    setColumnWidth(0, kNumberWidth);
    setColumnWidth(2, kNumberWidth);
  });
}

void TDiffGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  // The text columns share what the two number columns leave: a viewport of 880 gives (880 - 80) /
  // 2 = 400 each, and one narrower than 80 gives 0.
  const int text = std::max(0, (viewport()->width() - 2 * kNumberWidth) / 2);
  setColumnWidth(1, text);
  setColumnWidth(3, text);
}

}  // namespace qln
