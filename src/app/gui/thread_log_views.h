// The threaded log views: an editor view (on a read-only QScintilla editor) and
// a rich-text view, each fed by a log buffer with a thread of its own (see
// app/core/log_thread.h). Any thread may call AddToBuffer; the view appends the
// lines in batches on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <Qsci/qsciscintilla.h>
#include <QString>
#include <QTextEdit>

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

  explicit TThreadSynMemo(QWidget* parent = nullptr);
  // Stops and waits for the log thread first; lines not yet shown are dropped.
  ~TThreadSynMemo() override;

  // Any thread: each piece of the text between CR LF breaks becomes a line, the
  // piece after the last break too (so "a\r\n" adds "a" and an empty line).
  void AddToBuffer(const std::string& Txt);

  TSynMemoLogThread* LogThread() const { return fLogThread.get(); }
  bool Busy() const { return fBusy; }
  // Reset while a batch is appended, signalled when it is done.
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
  // Once per appended batch: the time ("hh:mm:ss.zzz"), three blanks, and the
  // batch's lines, each followed by CR LF.
  void AddString(const QString& S);

 private:
  friend class TSynMemoLogThread;
  void AppendBatch(std::vector<std::string> batch_lines);

  std::unique_ptr<TSynMemoLogThread> fLogThread;  // runs from construction to destruction
  bool fBusy = false;
  TManualResetEvent fFinishEvent;
  bool fAutoClear = true;
  bool empty_ = true;  // no line since creation or the last clear
};

class TThreadRichEdit : public QTextEdit {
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
  // Appends lines at the end and scrolls to the bottom, on the main thread.
  void AppendLines(const std::vector<std::string>& lines);

 private:
  std::unique_ptr<TRichEditLogThread> fLogThread;  // runs from construction to destruction
  bool empty_ = true;
};

}  // namespace qln
