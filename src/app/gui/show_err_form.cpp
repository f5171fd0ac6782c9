/*
 * Lists messages and shows the source each one points at, either a database object's text or a
 * script file. ShowMessages fills the table model and focuses the first row; each change of the
 * focused row then leads through ShowFocusedEntry to ShowEntry, which loads the text, marks the
 * lines and places the caret. ScriptFileName records which file the editor holds, so moving
 * between entries of one file does not load it again. Nothing is loaded while the form is hidden;
 * showEvent catches up.
 */
#include "app/gui/show_err_form.h"

#include <algorithm>
#include <exception>
#include <set>

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/core/qt_text.h"
#include "core/model/db_object.h"
#include "rtl/encoding.h"
#include "rtl/hooks.h"
#include "rtl/text.h"

namespace qln {

namespace {

// One status label is made per width, and the Panel values index those labels, so a new panel
// needs a width here too.
constexpr int kPanelWidths[] = {120, 100, 100, 100, 100};
constexpr int kMessageColumnWidth = 610;

// Background markers of the source lines that entries point at.
constexpr int kFocusedLineMarker = 0;  // a line of the focused entry
constexpr int kOtherLineMarker = 1;    // a line of another entry

}  // namespace

// ---- rows ----------------------------------------------------------------------

void TMsgListModel::SetMessages(const TMsgManager& MsgMngr) {
  // The rows belong to the model. Pointers that Message() gave out are invalid after this call.
  beginResetModel();
  messages_.clear();
  for (const TMsgData& m : MsgMngr.Messages()) messages_.emplace_back().Assign(m);
  endResetModel();
}

// The sign is tested before the cast; a negative row would otherwise turn into a huge index.
const TMsgData* TMsgListModel::Message(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < messages_.size() ? &messages_[static_cast<std::size_t>(row)]
                                                                       : nullptr;
}

int TMsgListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(messages_.size());
}

int TMsgListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

QVariant TMsgListModel::data(const QModelIndex& index, int role) const {
  const TMsgData* m = index.isValid() ? Message(index.row()) : nullptr;
  if (m == nullptr) return {};
  if (role == Qt::TextAlignmentRole && index.column() != ColMessage)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case ColLine: return m->PosY;
    case ColPos: return m->PosX;
    // A message of several lines goes on one row: "a", a line break and "b" show as "a | b". The
    // stored message keeps its breaks.
    case ColMessage: return ToQString(ReplaceAll(Trim(m->Msg), kCrLf, " | "));
    default: return {};
  }
}

QVariant TMsgListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case ColLine: return QStringLiteral("Line");
    case ColPos: return QStringLiteral("Pos");
    case ColMessage: return QStringLiteral("Message");
    default: return {};
  }
}

// ---- form ----------------------------------------------------------------------

TFormShowErr::TFormShowErr(QWidget* parent)
    : QWidget(parent),
      model_(new TMsgListModel(this)),
      tree_(new QTreeView(this)),
      memo_(new QsciScintilla(this)),
      splitter_(new QSplitter(Qt::Vertical, this)),
      status_bar_(new QStatusBar(this)) {
  setWindowTitle("Messages");

  auto* lexer = new QsciLexerSQL(memo_);
  QFont font("Courier New");
  font.setStyleHint(QFont::Monospace);
  // Without Courier New on the system, its fixed-width default font is used.
  if (!font.exactMatch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  lexer->setDefaultFont(font);
  lexer->setFont(font);
  memo_->setLexer(lexer);
  memo_->setUtf8(true);
  memo_->setReadOnly(true);
  for (int margin = 0; margin < 5; ++margin) memo_->setMarginWidth(margin, 0);  // no gutter
  // A Background marker has no symbol; it colours the whole line, so it shows although the margins
  // are 0 wide.
  memo_->markerDefine(QsciScintilla::Background, kFocusedLineMarker);
  memo_->setMarkerBackgroundColor(QColor(0xFF, 0xCF, 0xCF), kFocusedLineMarker);
  memo_->markerDefine(QsciScintilla::Background, kOtherLineMarker);
  memo_->setMarkerBackgroundColor(QColor(0xFD, 0xCE, 0xCE), kOtherLineMarker);

  tree_->setModel(model_);
  tree_->setRootIsDecorated(false);
  tree_->setUniformRowHeights(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Has to follow setModel: until then the header has no columns to size.
  tree_->setColumnWidth(TMsgListModel::ColMessage, kMessageColumnWidth);
  tree_->header()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_->header(), &QWidget::customContextMenuRequested, this, &TFormShowErr::ShowHeaderMenu);
  // setModel created this selection model. Setting another model later would replace it, and the
  // connection would have to be made again.
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex&, const QModelIndex&) { ShowFocusedEntry(); });

  splitter_->addWidget(memo_);
  splitter_->addWidget(tree_);
  splitter_->setChildrenCollapsible(false);
  memo_->hide();

  for (const int width : kPanelWidths) {
    auto* panel = new QLabel(status_bar_);
    panel->setMinimumWidth(width);
    status_bar_->addWidget(panel);
    panels_.push_back(panel);
  }
  connect(memo_, &QsciScintilla::cursorPositionChanged, this, &TFormShowErr::ShowCaret);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(splitter_, 1);
  layout->addWidget(status_bar_);
}

TFormShowErr::~TFormShowErr() = default;

QString TFormShowErr::PanelText(Panel panel) const {
  return panels_.at(static_cast<std::size_t>(panel))->text();
}

void TFormShowErr::ShowMessages(const TMsgManager& MsgMngr) {
  panels_[PanelCount]->setText(QString("Messages: %1").arg(MsgMngr.MsgCount()));
  panels_[PanelErrors]->setText(QString("Errors: %1").arg(MsgMngr.ErrCount()));
  panels_[PanelWarnings]->setText(QString("Warnings: %1").arg(MsgMngr.WrnCount()));
  tree_->setUpdatesEnabled(false);
  {
    // Focusing the first row would otherwise call ShowFocusedEntry from here and again after the
    // block. The blocker ends with the inner scope, so later moves in the list are reported as
    // usual.
    const QSignalBlocker quiet(tree_->selectionModel());  // the entry is shown once, below
    model_->SetMessages(MsgMngr);
    const QModelIndex first = model_->index(0, 0);
    if (first.isValid()) tree_->setCurrentIndex(first);
  }
  ShowFocusedEntry();
  tree_->setUpdatesEnabled(true);
}

const TMsgData* TFormShowErr::FocusedMessage() const {
  const QModelIndex current = tree_->currentIndex();
  return current.isValid() ? model_->Message(current.row()) : nullptr;
}

void TFormShowErr::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // ShowMessages may have run while the form was hidden, when ShowFocusedEntry returns at once;
  // its entry is shown now, when the sizes are real.
  ShowFocusedEntry();
}

void TFormShowErr::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (memo_->isVisible()) SplitInHalves();
}

void TFormShowErr::SplitInHalves() {
  // A form 620 high with a status bar of 20 gives the list 300; of a splitter 600 high the editor
  // gets the other 300. The max below covers a splitter that is still smaller than the list's
  // share.
  const int list = (height() - status_bar_->height()) / 2;
  splitter_->setSizes({std::max(0, splitter_->height() - list), list});
}

void TFormShowErr::ShowFocusedEntry() {
  if (!isVisible()) return;
  const TMsgData* entry = FocusedMessage();
  if (entry == nullptr) return;
  // No exception may leave a Qt slot: whatever fails is shown, and the form goes on.
  try {
    ShowEntry(*entry);
  } catch (const std::exception& e) {
    DefaultShowMessage(e.what());
  }
}

void TFormShowErr::ShowEntry(const TMsgData& entry) {
  panels_[PanelFile]->setText(ToQString(entry.FileName));
  const bool has_source = !entry.FileName.empty() || entry.Obj != nullptr;
  // Shown before the split and the line count further down, since both depend on the editor having
  // its place in the form.
  memo_->setVisible(has_source);
  if (!has_source) return;  // the list fills the form

  // An object wins over a file name when the entry has both. The cast of a null Obj gives null, so
  // entries without an object fall through to the file branch.
  if (const auto* obj = dynamic_cast<const TDbObj*>(entry.Obj)) {
    setWindowTitle(ToQString(obj->ObjName()));
    memo_->setText(ToQString(obj->Body.empty() ? obj->Text : obj->Body));
    // The view no longer shows a file: the next entry of any file loads it again.
    ScriptFileName.clear();
  } else if (!entry.FileName.empty() && entry.FileName != ScriptFileName) {
    // Noted before loading, so a file that cannot be opened is reported once and not again for
    // each further entry of the same file.
    ScriptFileName = entry.FileName;
    setWindowTitle(ToQString(entry.FileName));
    LoadScript(entry.FileName);
  }
  // Has to follow the loading, as the markers are set on lines of the text now in the editor.
  MarkMessageLines(&entry);

  SplitInHalves();
  // Entries count from 1 and the editor from 0; a position of 0 goes to the start.
  const int line = std::max(0, entry.PosY - 1);
  const int column = std::max(0, entry.PosX - 1);
  const int on_screen = static_cast<int>(memo_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  // Puts the line near the middle. Line index 40 with 20 lines on screen makes 30 the first
  // visible line; index 4 would give -6 and is held at 0.
  memo_->setFirstVisibleLine(std::max(0, line - on_screen / 2));
  memo_->setCursorPosition(line, column);
  ShowCaret(line, column);  // the editor tells of the move only when it next repaints
  // Scrolls back to the left edge first, so ensureCursorVisible moves right just when the column
  // needs it.
  memo_->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0L);
  memo_->ensureCursorVisible();
  memo_->setFocus();
  // The list ends up with the focus, so the arrow keys go on moving through the entries.
  tree_->setFocus();
}

void TFormShowErr::LoadScript(const std::string& file) {
  QFile in(ToQString(file));
  if (!in.open(QIODevice::ReadOnly)) {
    // Emptied so that the previous file's text does not stand under the new file's title.
    memo_->clear();
    DefaultShowMessage("Cannot open file \"" + file + "\". " + in.errorString().toStdString());
    return;
  }
  // The size is passed along below because a script may contain zero bytes, as UTF-16 text does,
  // which would end a plain C string early.
  const QByteArray bytes = in.readAll();
  // Read as the script readers read it: by its byte-order mark, else as UTF-8
  // when it is well-formed UTF-8, else as ANSI.
  const std::string text =
      DecodeScriptFileBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  memo_->setText(ToQString(text));
}

// After an object was loaded ScriptFileName is empty, so the old markers are just removed.
void TFormShowErr::MarkMessageLines(const TMsgData* focused) {
  memo_->markerDeleteAll();
  if (ScriptFileName.empty()) return;
  std::set<int> lines;
  for (const TMsgData& m : model_->Messages())
    if (m.FileName == ScriptFileName && m.PosY >= 1) lines.insert(m.PosY);
  const bool focused_here = focused != nullptr && focused->FileName == ScriptFileName;
  for (const int line : lines)
    memo_->markerAdd(line - 1, focused_here && line == focused->PosY ? kFocusedLineMarker : kOtherLineMarker);
}

// Takes the editor's positions, counted from 0: (40, 4) shows as "Line: 41  Pos: 5".
void TFormShowErr::ShowCaret(int line, int index) {
  panels_[PanelCaret]->setText(QString("Line: %1  Pos: %2").arg(line + 1).arg(index + 1));
}

void TFormShowErr::ShowHeaderMenu(const QPoint& at) {
  QMenu menu(this);
  for (int column = 0; column < TMsgListModel::ColumnCount; ++column) {
    QAction* action = menu.addAction(model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    action->setCheckable(true);
    action->setChecked(!tree_->isColumnHidden(column));
    // Connected after setChecked, so building the menu hides nothing. `column` is captured by
    // value because the loop variable is gone by the time an item is clicked.
    connect(action, &QAction::toggled, this, [this, column](bool on) { tree_->setColumnHidden(column, !on); });
  }
  menu.exec(tree_->header()->mapToGlobal(at));
}

}  // namespace qln
