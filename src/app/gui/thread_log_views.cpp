#include "app/gui/thread_log_views.h"

#include <algorithm>

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>

#include "app/core/qt_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

// A line of a view without its line break.
QString WithoutLineBreak(QString line) {
  while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) line.chop(1);
  return line;
}

}  // namespace

void TSynMemoLogThread::FlushToView() {
  if (fMemo != nullptr) fMemo->AppendBatch(TakeHandOver());
}

void TRichEditLogThread::FlushToView() {
  if (fMemo == nullptr) return;
  const std::vector<std::string> lines = TakeHandOver();
  if (!lines.empty()) fMemo->AppendLines(lines);
}

// ---- editor view ---------------------------------------------------------------

TThreadSynMemo::TThreadSynMemo(QWidget* parent)
    : QsciScintilla(parent), fLogThread(std::make_unique<TSynMemoLogThread>(this)) {
  setUtf8(true);
  setReadOnly(true);
  // A log only grows; undo history would keep every line ever shown.
  SendScintilla(SCI_SETUNDOCOLLECTION, 0L);
  fLogThread->start();
}

TThreadSynMemo::~TThreadSynMemo() {
  fLogThread->TerminateAndWait();
}

void TThreadSynMemo::AddToBuffer(const std::string& Txt) {
  std::size_t from = 0;
  for (std::size_t at; (at = Txt.find(kCrLf, from)) != std::string::npos; from = at + kCrLf.size())
    fLogThread->AddToBuffer(Txt.substr(from, at - from));
  fLogThread->AddToBuffer(Txt.substr(from));
}

int TThreadSynMemo::LineCount() const {
  return empty_ ? 0 : lines();
}

QString TThreadSynMemo::LineText(int line) const {
  return line < 0 || line >= LineCount() ? QString() : WithoutLineBreak(text(line));
}

void TThreadSynMemo::ClearLines() {
  setReadOnly(false);
  clear();
  setReadOnly(true);
  empty_ = true;
  // Lines handed over before the clear belong to what was cleared.
  waiting_.clear();
  waiting_from_ = 0;
  if (fBusy) {
    fBusy = false;
    fFinishEvent.Set();
  }
}

void TThreadSynMemo::AppendLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  QString added;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0 || !empty_) added += QLatin1Char('\n');
    added += ToQString(lines[i]);
  }
  setReadOnly(false);
  append(added);
  setReadOnly(true);
  empty_ = false;
}

void TThreadSynMemo::AppendBatch(std::vector<std::string> batch_lines) {
  if (batch_lines.empty()) return;
  fFinishEvent.Reset();
  fBusy = true;
  waiting_.push_back(std::move(batch_lines));
  if (!slice_posted_) AppendSlice();
}

void TThreadSynMemo::AppendSlice() {
  slice_posted_ = false;
  if (waiting_.empty()) return;
  std::vector<std::string>& batch = waiting_.front();
  // A batch is cut before its first slice, as it would be before the whole batch.
  const bool batch_starts = waiting_from_ == 0;
  const std::size_t end = std::min(batch.size(), waiting_from_ + static_cast<std::size_t>(kSliceLines));
  const auto from_it = batch.begin() + static_cast<std::ptrdiff_t>(waiting_from_);
  const auto end_it = batch.begin() + static_cast<std::ptrdiff_t>(end);
  const std::vector<std::string> slice(std::make_move_iterator(from_it), std::make_move_iterator(end_it));
  waiting_from_ = end;
  if (waiting_from_ == batch.size()) {
    waiting_.pop_front();
    waiting_from_ = 0;
  }
  setUpdatesEnabled(false);
  if (batch_starts && fAutoClear && LineCount() > kMaxLines) {
    const int cut = LineCount() - kKeptLines;
    setReadOnly(false);
    SendScintilla(SCI_DELETERANGE, 0L, static_cast<long>(positionFromLineIndex(cut, 0)));
    setReadOnly(true);
  }
  AppendLines(slice);
  QString text = QTime::currentTime().toString("hh:mm:ss.zzz") + "   ";
  for (const std::string& line : slice) text += ToQString(line) + "\r\n";
  emit AddString(text);
  const long on_screen = SendScintilla(SCI_LINESONSCREEN);
  setFirstVisibleLine(std::max(0, lines() - static_cast<int>(on_screen)));
  setUpdatesEnabled(true);
  if (!waiting_.empty()) {
    // The rest after the events that wait (timers, input, paints). The call
    // belongs to this view: Qt drops it if the view goes first. No nested
    // event loop runs here: it could destroy the view from inside its own handler.
    slice_posted_ = true;
    QMetaObject::invokeMethod(this, &TThreadSynMemo::AppendSlice, Qt::QueuedConnection);
    return;
  }
  fBusy = false;
  fFinishEvent.Set();
}

// ---- rich-text view --------------------------------------------------------------

TThreadRichEdit::TThreadRichEdit(QWidget* parent)
    : QPlainTextEdit(parent), fLogThread(std::make_unique<TRichEditLogThread>(this)) {
  setReadOnly(true);
  setUndoRedoEnabled(false);
  fLogThread->start();
}

TThreadRichEdit::~TThreadRichEdit() {
  fLogThread->TerminateAndWait();
}

void TThreadRichEdit::AddToBuffer(const std::string& S) {
  fLogThread->AddToBuffer(S);
}

int TThreadRichEdit::LineCount() const {
  return empty_ ? 0 : document()->blockCount();
}

QString TThreadRichEdit::LineText(int line) const {
  return line < 0 || line >= LineCount() ? QString() : document()->findBlockByNumber(line).text();
}

void TThreadRichEdit::ClearLines() {
  clear();
  empty_ = true;
}

void TThreadRichEdit::AppendLines(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  // The whole batch as one text: a paragraph break between lines, so the
  // document takes it in one edit rather than a block insertion per line.
  QString added;
  for (const std::string& line : lines) {
    if (!empty_) added += QChar::ParagraphSeparator;
    empty_ = false;
    // Each text is one line of the view: its own breaks stay inside that line.
    QString text = ToQString(line);
    text.replace("\r\n", QString(QChar::LineSeparator))
        .replace(QLatin1Char('\r'), QChar::LineSeparator)
        .replace(QLatin1Char('\n'), QChar::LineSeparator);
    added += text;
  }
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(added);
  verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

}  // namespace qln
