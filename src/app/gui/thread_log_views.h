// The threaded log views: an editor view (on a read-only QScintilla editor) and
// a plain-text view of whole texts, each fed by a log buffer with a thread of its own (see
// app/core/log_thread.h). Any thread may call AddToBuffer; the view appends the
// lines in batches on the main thread.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <Qsci/qsciscintilla.h>
#include <QString>
#include <QPlainTextEdit>

#include "app/core/log_thread.h"

namespace qln {

class TThreadSynMemo;
class TThreadRichEdit;

class TSynMemoLogThread final : public TLogThread {
  Q_OBJECT

 public:
  explicit TSynMemoLogThread(TThreadSynMemo* memo) : fMemo(memo) {}

 protected:
  void FlushToView() override;

 private:
  TThreadSynMemo* fMemo;  // not owned: the view owns this thread
};

class TRichEditLogThread final : public TLogThread {
  Q_OBJECT

 public:
  explicit TRichEditLogThread(TThreadRichEdit* memo) : fMemo(memo) {}

 protected:
  void FlushToView() override;

 private:
  TThreadRichEdit* fMemo;  // not owned: the view owns this thread
};

class TThreadSynMemo : public QsciScintilla {
  Q_OBJECT

 public:
  // A view with more lines than this is cut to kKeptLines before a batch is appended.
  static constexpr int kMaxLines = 1000;
  static constexpr int kKeptLines = 999;
  // At most this many lines are appended at once; the rest of a batch follows
  // once the main thread has handled what waits (a run's "Full Log" hands over
  // more than a thousand lines at a time).
  static constexpr int kSliceLines = 250;

  explicit TThreadSynMemo(QWidget* parent = nullptr);
  // Stops and waits for the log thread first; lines not yet shown are dropped.
  ~TThreadSynMemo() override;

  // Any thread: each piece of the text between CR LF breaks becomes a line, the
  // piece after the last break too (so "a\r\n" adds "a" and an empty line).
  void AddToBuffer(const std::string& Txt);

  TSynMemoLogThread* LogThread() const { return fLogThread.get(); }
  bool Busy() const { return fBusy; }
  // Reset while a batch is appended (slice by slice), signalled when it is done.
  TManualResetEvent& FinishEvent() { return fFinishEvent; }
  bool AutoClear() const { return fAutoClear; }
  void SetAutoClear(bool value) { fAutoClear = value; }
  int SleepPause() const { return fLogThread->SleepPause(); }
  void SetSleepPause(int milliseconds) { fLogThread->SetSleepPause(milliseconds); }

  // The view's lines (an empty view has none, although the editor shows one).
  int LineCount() const;
  QString LineText(int line) const;
  void ClearLines();
  // Appends lines at the end, on the main thread.
  void AppendLines(const std::vector<std::string>& lines);

 signals:
  // Once per appended slice of a batch: the time ("hh:mm:ss.zzz"), three
  // blanks, and the slice's lines, each followed by CR LF.
  void AddString(const QString& S);

 private:
  friend class TSynMemoLogThread;
  void AppendBatch(std::vector<std::string> batch_lines);
  // Appends the next slice of the waiting lines; schedules the next one.
  void AppendSlice();

  std::unique_ptr<TSynMemoLogThread> fLogThread;  // runs from construction to destruction
  bool fBusy = false;
  TManualResetEvent fFinishEvent;
  bool fAutoClear = true;
  bool empty_ = true;  // no line since creation or the last clear
  // Batches handed over and not yet appended, oldest first; of the first,
  // waiting_from_ lines are appended already.
  std::deque<std::vector<std::string>> waiting_;
  std::size_t waiting_from_ = 0;
  bool slice_posted_ = false;  // a queued call appends the next slice
};

// Its document lays out only what is shown, so a long log costs no layout of
// lines out of sight.
class TThreadRichEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TThreadRichEdit(QWidget* parent = nullptr);
  // Stops and waits for the log thread first; lines not yet shown are dropped.
  ~TThreadRichEdit() override;

  // Any thread: the text becomes one line of the view, unsplit.
  void AddToBuffer(const std::string& S);

  TRichEditLogThread* LogThread() const { return fLogThread.get(); }
  int SleepPause() const { return fLogThread->SleepPause(); }
  void SetSleepPause(int milliseconds) { fLogThread->SetSleepPause(milliseconds); }

  int LineCount() const;
  QString LineText(int line) const;
  void ClearLines();
  // Appends lines at the end, in one edit, and scrolls to the bottom, on the main thread.
  void AppendLines(const std::vector<std::string>& lines);

 private:
  std::unique_ptr<TRichEditLogThread> fLogThread;  // runs from construction to destruction
  bool empty_ = true;
};

}  // namespace qln
