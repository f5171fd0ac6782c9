/*
 * Checks how two texts are shown side by side, line against line: the text of the cells, their
 * colours and the sizes of the grid. SetText1 and SetText2 load the two sides and Compare matches
 * their lines; after that, Cell and Background read the result through the model's data(). Columns
 * 0 and 1 are the number and text of the first side, columns 2 and 3 those of the second.
 */
#include "app/gui/diff_grid.h"

#include <QApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace qln {
namespace {

QColor Background(const TDiffRowsModel& rows, int row, int col) {
  return rows.data(rows.index(row, col), Qt::BackgroundRole).value<QColor>();
}

QString Cell(const TDiffRowsModel& rows, int row, int col) {
  return rows.data(rows.index(row, col), Qt::DisplayRole).toString();
}

TEST(DiffGrid, IdenticalTextsGiveWhiteTextCellsAndButtonFaceNumbers) {
  TDiffRowsModel rows;
  rows.Clear(true, true);
  // The sides differ in their line breaks and in the last one, present on one side only; both
  // count as three lines.
  rows.SetText1("CREATE TABLE T (\r\n  A INTEGER\r\n);");
  rows.SetText2("CREATE TABLE T (\n  A INTEGER\n);\n");
  rows.Compare();
  ASSERT_EQ(rows.rowCount(), 3);
  const QColor face = QApplication::palette().color(QPalette::Button);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Background(rows, row, 1), QColor(Qt::white));
    EXPECT_EQ(Background(rows, row, 3), QColor(Qt::white));
    EXPECT_EQ(Background(rows, row, 0), face);
    EXPECT_EQ(Background(rows, row, 2), face);
    EXPECT_EQ(Cell(rows, row, 0), QString::number(row + 1));
  }
  EXPECT_EQ(rows.Text1(), "CREATE TABLE T (\r\n  A INTEGER\r\n);\r\n");
}

TEST(DiffGrid, OneEmptySideShowsTheSideLoadedLastInWhite) {
  TDiffRowsModel rows;
  rows.SetText1("A\nB");
  rows.SetText2("");
  rows.Compare();
  // One empty side means no comparison: no changes are listed, and the number cell is white too,
  // not in the button colour as above.
  EXPECT_EQ(rows.Diff().Count(), 0);
  EXPECT_EQ(Background(rows, 0, 1), QColor(Qt::white));
  EXPECT_EQ(Background(rows, 0, 0), QColor(Qt::white));
  // The target text was loaded last: the master's lines are not shown.
  EXPECT_EQ(Cell(rows, 0, 1), "");

  rows.Clear(true, true);
  rows.SetText2("X\nY");
  rows.Compare();
  ASSERT_EQ(rows.rowCount(), 2);
  EXPECT_EQ(Cell(rows, 1, 2), "2");
  EXPECT_EQ(Cell(rows, 1, 3), "Y");
  EXPECT_EQ(Cell(rows, 1, 0), "");
  EXPECT_EQ(Background(rows, 1, 3), QColor(Qt::white));
}

TEST(DiffGrid, ASideNumbersOnlyTheRowsWhereItHasALine) {
  TDiffRowsModel rows;
  rows.SetText1("a\nb\nc\nd\ne\nz");
  rows.SetText2("a\nB\nC\nz\nnew");
  rows.Compare();
  // a | b c d e -> B C (2 modified, 2 deleted) | z | new added
  const struct {
    const char *N1, *T1, *N2, *T2;
    QColor Colour;
  } expected[] = {
      {"1", "a", "1", "a", Qt::white},
      {"2", "b", "2", "B", QColor(0xAA, 0xFF, 0xAA)},
      {"3", "c", "3", "C", QColor(0xAA, 0xFF, 0xAA)},
      {"4", "d", "", "", QColor(0xFF, 0xAA, 0xAA)},
      {"5", "e", "", "", QColor(0xFF, 0xAA, 0xAA)},
      {"6", "z", "4", "z", Qt::white},
      {"", "", "5", "new", QColor(0xAA, 0xAA, 0xFF)},
  };
  // Four rows have both sides (a, b with B, c with C, z), two only the first and one only the
  // second: 4 + 2 makes the six lines of the first text, 4 + 1 the five of the second.
  ASSERT_EQ(rows.rowCount(), 7);
  for (int row = 0; row < 7; ++row) {
    const auto& e = expected[row];
    EXPECT_EQ(Cell(rows, row, 0), e.N1) << row;
    EXPECT_EQ(Cell(rows, row, 1), e.T1) << row;
    EXPECT_EQ(Cell(rows, row, 2), e.N2) << row;
    EXPECT_EQ(Cell(rows, row, 3), e.T2) << row;
    EXPECT_EQ(Background(rows, row, 1), e.Colour) << row;
    EXPECT_EQ(Background(rows, row, 3), e.Colour) << row;
  }
}

TEST(DiffGrid, LinesSharingACrcButNotTheirTextFormAModification) {
  TDiffRowsModel rows;
  // The codes 0x0410 and 0x0510 differ in their high byte alone. The second line, index 1 as
  // Compare counts from 0, must still come out as modified.
  rows.SetText1(QString("x\n") + QChar(0x0410));
  rows.SetText2(QString("x\n") + QChar(0x0510));
  rows.Compare();
  ASSERT_EQ(rows.Diff().Count(), 2);
  EXPECT_EQ(rows.Diff().Compare(1).Kind, TChangeKind::ckModify);
}

TEST(DiffGrid, TheGridHasFixedRowsAndNumberColumns) {
  TDiffGrid grid;
  grid.resize(480, 200);
  grid.Rows()->SetText1("a");
  grid.Rows()->SetText2("b");
  grid.Rows()->Compare();
  grid.show();
  EXPECT_EQ(grid.columnWidth(0), 40);
  EXPECT_EQ(grid.columnWidth(2), 40);
  EXPECT_EQ(grid.rowHeight(0), 17);
  EXPECT_EQ(grid.columnWidth(1), grid.columnWidth(3));
  grid.grab();  // paints every cell through the delegate
}

}  // namespace
}  // namespace qln
