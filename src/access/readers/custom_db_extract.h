// The frame every catalogue reader runs in. ExtractDatabase checks what the
// reader needs, empties the model, copies the options between model and
// connection, connects, runs the dialect's driver (ReadCatalogue) and
// disconnects again whatever the connection's state was before. The driver is
// built from the frame's pieces: the progress in 16 steps with a poll of the
// Terminate command after each, the reading of one kind (an "Extracting ..."
// log line, one model object per row, a "---" line per object under
// ShowFullLog), and the closing parse and link step.
//
// A dialect reader, in outline:
//   class TIBDBExtract : public TCustomDBExtract {
//    public:
//     TIBDBExtract() : TCustomDBExtract(TDatabaseType::dbInterBase) { StepCaptions = true; }
//    protected:
//     void CopyServerInfo() override;          // what the connection learnt, into the model
//     void ReadCatalogue() override {          // the driver
//       ProbeSystemColumns();
//       if (StopRequested()) return;
//       const TCatalogueStep steps[] = {
//           {"Functions", coFunction, 1, [this] { ReadFunctions(); }},
//           ...
//           {"Parsing bodies", std::nullopt, 16, [this] { ParseBodies(); }}};
//       RunSteps(steps);
//     }
//     void ParseStoredTexts(TCustomParser& p) override;  // ParseObjBody of domains, procedures, ...
//   };
// and each kind reader is a ReadKind call (or, with nested queries, the same
// pieces by hand: LogExtracting, OpenQuery, AddReadObj, CloseQuery).
//
// Whatever goes wrong is reported in the reader's message list, never thrown:
// the three checks, a connection that stays disconnected, an exception of the
// access layer or of the driver, a stop by the Terminate command. The answer is
// True exactly when that list holds no error, so a model read only in part
// (kept for display) never reaches the compare passes, which would drop
// whatever is missing.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/vocabulary/types.h"

namespace qln {

class TCustomParser;
class TQLNCustomConnection;
class TQLNQuery;
class TQueryPrefetch;

class TCustomDBExtract : public TCustomExtract {
 public:
  // The progress maximum of every catalogue reader.
  static constexpr int kProgressSteps = 16;

  explicit TCustomDBExtract(TDatabaseType aDatabaseType);
  // Forgets the connection (and the connection forgets this reader).
  ~TCustomDBExtract() override;

  std::string_view ClassName() const override { return "TCustomDBExtract"; }

  // The connection read through (not owned); forgotten when it is freed.
  TQLNCustomConnection* QLNConnection() const { return connection_; }
  void SetQLNConnection(TQLNCustomConnection* value);

  // The whole read; True when the reader's message list holds no error at the end.
  bool ExtractDatabase() final;

 protected:
  // ---- What a dialect reader gives the frame
  // A refusal of the connection beyond the frame's checks, as the text to
  // report (the OLE DB reader reads through ADO only); empty when it will do.
  virtual std::string ConnectionRefusal() const { return {}; }
  // After connecting: what the connection learnt of the database, into the
  // model (InterBase/Firebird: server facts, character set, SQL dialect).
  virtual void CopyServerInfo() {}
  // The driver: reads the kinds in the dialect's order into Model().
  virtual void ReadCatalogue() = 0;
  // The parser of the parse and link step, with the reader as owner: the one
  // registered for the reader's dialect (script_load_parser.h), or null.
  virtual std::unique_ptr<TCustomParser> CreateParser();
  // Has the parser read the stored texts the dialect keeps (bodies, view
  // selects, check and default expressions), with ParseObjBody or ParseObjTxt.
  virtual void ParseStoredTexts(TCustomParser& /*aParser*/) {}

  // ---- Pieces for the driver (valid while ExtractDatabase runs)
  TCustomObjs& Model() const;
  TQLNCustomConnection& Connection() const { return *connection_; }
  // The reader's query, which every kind reader uses in turn.
  TQLNQuery& Query() const { return *query_; }

  // Whether the Terminate command asked to stop; once it has, the run is
  // reported as stopped. Drivers poll it between steps, row loops after each row.
  bool StopRequested();
  // Progress n: the value set and reported against 16, then the poll. False
  // when the driver must return.
  bool Progress(int aValue);

  // One step of a driver: its caption (reported before the step when
  // StepCaptions is set), the kind that gates it (none: it always runs), the
  // progress value after it, and what it reads.
  struct TCatalogueStep {
    std::string_view Caption;
    std::optional<TCmpObjType> Gate;
    int ProgressAfter = 0;
    std::function<void()> Read;
  };
  // Runs the steps in order; a step whose kind is not in ExtractObjects reads
  // nothing but still counts. After each step but the last (after which nothing
  // is left to skip) the progress is reported and the Terminate command polled.
  // False when the run was stopped.
  bool RunSteps(std::span<const TCatalogueStep> aSteps);

  // ---- Reading one kind
  // "Extracting " + the kind's plural + "...".
  void LogExtracting(std::string_view aKindPlural);
  // Puts the statement into the reader's query one line at a time and opens it;
  // a statement run ahead (PrefetchQueries) is taken as it ran instead, and
  // is the reader's query until CloseQuery.
  void OpenQuery(const std::vector<std::string>& aLines);
  // Closes the query and empties its statement.
  void CloseQuery();
  // Runs the statements of each lane, in order, on a connection of its own
  // beside the reader's (where the connection can make one; see
  // query_prefetch.h), each lane's connection first running aSetup, the
  // statements that made the reader's session what it is. OpenQuery of the
  // same lines then takes the result. Whatever a lane cannot run, OpenQuery
  // runs on the reader's connection.
  void PrefetchQueries(const std::vector<std::vector<std::string>>& aSetup,
                       const std::vector<std::vector<std::vector<std::string>>>& aLanes);
  // How many connections run statements ahead now; for the tests.
  std::size_t PrefetchLanes() const;
  // Files an object made from the current row: "---" + its name under
  // ShowFullLog, then the accept test (a refused object is freed). Answers the
  // object as filed, or null.
  TDbObj* AddReadObj(std::unique_ptr<TDbObj> aObj);
  // The whole pattern: log line, query, one object per row (aMakeObj may answer
  // null to skip a row), and the query closed again. A stop request ends the
  // row loop after the current row; what was read stays.
  void ReadKind(std::string_view aKindPlural, const std::vector<std::string>& aLines,
                const std::function<std::unique_ptr<TDbObj>(TQLNQuery&)>& aMakeObj);

  // ---- The closing parse and link step
  // Logs aLogLine, has the dialect's parser read the stored texts
  // (ParseStoredTexts), logs "Linking dependencies...", links, and copies the
  // parser's messages into the reader's list. Without a parser for the
  // dialect, an error names the dialect.
  void ParseBodies(std::string_view aLogLine = "Parsing bodies...");

  void DoLogNextLine(const std::string& aText);
  // A warning into the reader's message list and the log ("Warning: " + aText).
  void Warn(const std::string& aText);
  // "---" + aText under ShowFullLog (the object's name, or a constraint's or
  // grant's Def), before the object is filed.
  void FullLog(const std::string& aText);
  // Step captions through OnProgressUpdateEx ("Starting" first, then the
  // caption of each step), for readers whose window shows them.
  bool StepCaptions = false;

 private:
  // The checks before anything is touched; each failure reported.
  bool CheckSetup();
  // Disconnects, hands the model's options to the connection, connects; a
  // connection left disconnected is reported with the connection's reasons.
  bool Connect();
  void Disconnect();
  void ReportProgress();

  // The statements run ahead, and the reader's own query while one of
  // theirs is the reader's query; both go before the connection closes.
  void EndPrefetch();
  // The reader's own query is the query again, where one run ahead served.
  void ResumeOwnQuery();

  TQLNCustomConnection* connection_ = nullptr;  // not owned
  std::unique_ptr<TQLNQuery> query_;            // owned, for one ExtractDatabase
  std::unique_ptr<TQLNQuery> own_query_;        // the reader's query while a prefetched one serves
  std::unique_ptr<TQueryPrefetch> prefetch_;
  bool terminated_ = false;
};

}  // namespace qln
