/*
 * Drives one read of a database into the model: ExtractDatabase checks the setup, resets the
 * model, creates the query, connects, runs the dialect's ReadCatalogue and disconnects. The
 * reading helpers work on one current query, query_, which OpenQuery may swap for a statement
 * already run ahead; the reader's own query then waits in own_query_ until CloseQuery, the next
 * OpenQuery or EndPrefetch puts it back. ParseBodies later turns the stored texts into parsed
 * objects and links them. Errors gather in the message manager, and its state, not the point
 * reached, decides the result.
 */
#include "access/readers/custom_db_extract.h"

#include <exception>
#include <utility>

#include "access/connection/connection.h"
#include "access/connection/connection_message_capture.h"
#include "access/exec/script_load_parser.h"
#include "access/readers/query_prefetch.h"
#include "access/readers/reader_support.h"
#include "access/readers/reader_texts.h"
#include "core/extract/db_structure.h"
#include "core/model/db_object.h"
#include "core/model/objs.h"
#include "parsers/framework/custom_parser.h"
#include "rtl/hooks.h"

namespace qln {

TCustomDBExtract::TCustomDBExtract(TDatabaseType aDatabaseType) {
  SetDatabaseType(aDatabaseType);
  ProgressMaxValue = kProgressSteps;
  ProgressValue = 0;
}

// Clearing the connection last also withdraws the free notification, whose callback holds this
// reader and must not outlive it.
TCustomDBExtract::~TCustomDBExtract() {
  EndPrefetch();
  query_.reset();
  SetQLNConnection(nullptr);
}

// The connection is not owned: if it is freed first, the callback sets the pointer to null.
// Setting the same connection again returns early, so it is registered once.
void TCustomDBExtract::SetQLNConnection(TQLNCustomConnection* value) {
  if (connection_ == value) return;
  if (connection_ != nullptr) connection_->RemoveFreeNotification(this);
  connection_ = value;
  if (connection_ != nullptr) connection_->AddFreeNotification(this, [this] { connection_ = nullptr; });
}

TCustomObjs& TCustomDBExtract::Model() const {
  return *DBStructure()->Objs();
}

void TCustomDBExtract::DoLogNextLine(const std::string& aText) {
  if (OnLogNextLine) OnLogNextLine(this, aText);
}

void TCustomDBExtract::Warn(const std::string& aText) {
  MsgManager().AddMsg(aText, TMsgType::mt_Wrn);
  DoLogNextLine("Warning: " + aText);
}

void TCustomDBExtract::FullLog(const std::string& aText) {
  if (ShowFullLog) DoLogNextLine(std::string(reader_text::kFullLogPrefix) + aText);
}

void TCustomDBExtract::ReportProgress() {
  DoProgressUpdate(ProgressValue, ProgressMaxValue);
}

// ---- The frame

bool TCustomDBExtract::CheckSetup() {
  std::string_view complaint;
  // The order matters: each test relies on the pointer checked before it, and only the first
  // complaint is reported. ConnectionRefusal is asked after all of them hold, so it may use the
  // connection and the model.
  if (connection_ == nullptr)
    complaint = reader_text::kConnectionNotAssigned;
  else if (connection_->ConnectionType() == TconnectionType::cnAbstract)
    complaint = reader_text::kConnectionTypeNotSpecified;
  else if (DBStructure() == nullptr || DBStructure()->Objs() == nullptr)
    complaint = reader_text::kDBStructureNotAssigned;
  if (!complaint.empty()) {
    DoErrorMessage(ExtractFailureText(*this, complaint));
    return false;
  }
  if (std::string refusal = ConnectionRefusal(); !refusal.empty()) {
    DoErrorMessage(refusal);
    return false;
  }
  return true;
}

bool TCustomDBExtract::Connect() {
  // Closed first, so that the options set below are in place before the connection opens.
  connection_->SetConnected(false);
  // The SQL dialect and character set the model asks for reach the connection.
  connection_->SetIBServerOptions(Model().IBServerOptions());
  std::string reasons;
  if (ConnectCollectingReasons(*connection_, reasons)) return true;
  // Reading on would give an empty model, and the comparison would drop the whole side.
  std::string text = ExtractFailureText(*this, std::string(reader_text::kCannotConnect) + "\"" +
                                                   connection_->ConnectionOptions().DatabaseName + "\".");
  if (!reasons.empty()) text += "\r\n" + reasons;
  DoErrorMessage(text);
  return false;
}

// Also runs after a failed connect or a read ended by an exception. A standard exception while
// closing is reported rather than thrown, so query_ is still released.
void TCustomDBExtract::Disconnect() {
  EndPrefetch();
  try {
    if (connection_ != nullptr) connection_->SetConnected(false);
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  query_.reset();
}

bool TCustomDBExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  terminated_ = false;
  ProgressMaxValue = kProgressSteps;
  ProgressValue = 0;
  ReportProgress();
  if (StepCaptions) DoProgressUpdateEx(false, std::string(reader_text::kStarting), 0, kProgressSteps);
  if (!CheckSetup()) return false;

  // Reached only when CheckSetup passes; a connection that fails later finds the model already
  // reset.
  ResetModelForRead(*DBStructure(), TExtractFromType::efDatabase, DatabaseType());
  Model().ConnectionOptions().Assign(connection_->ConnectionOptions());
  try {
    query_ = connection_->CreateQuery();
    if (query_ == nullptr) {
      DoErrorMessage(ExtractFailureText(*this, reader_text::kNoQuery));
      return false;
    }
    DoProcessMessages();
    if (Connect()) {
      CopyServerInfo();
      DoProcessMessages();
      ReadCatalogue();
      ProgressValue = kProgressSteps;
      ReportProgress();
    }
  } catch (const std::exception& e) {
    // The model keeps what was read before; the message says what ended the read.
    DoErrorMessage(e.what());
  }
  Disconnect();
  return !MsgManager().IsErr();
}

// ---- Progress and the Terminate command

bool TCustomDBExtract::StopRequested() {
  // The request is latched: the message is given once, and later calls keep answering true until
  // ExtractDatabase clears terminated_.
  if (!terminated_ && TerminateRequested) {
    terminated_ = true;
    DoErrorMessage(ExtractFailureText(*this, reader_text::kTerminated));
  }
  return terminated_;
}

bool TCustomDBExtract::Progress(int aValue) {
  ProgressValue = aValue;
  ReportProgress();
  return !StopRequested();
}

bool TCustomDBExtract::RunSteps(std::span<const TCatalogueStep> aSteps) {
  for (std::size_t i = 0; i < aSteps.size(); ++i) {
    const TCatalogueStep& step = aSteps[i];
    if (StepCaptions) DoProgressUpdateEx(false, std::string(step.Caption), ProgressValue, ProgressMaxValue);
    // A step without a gate always runs. One whose gate is not selected is skipped, yet progress
    // still moves to its ProgressAfter.
    if (!step.Gate || ExtractObjects().Contains(*step.Gate)) step.Read();
    // After the last step there is nothing left to stop, so no stop request is looked for. With
    // three steps it is checked after the first and second, and a request made during the third
    // still gives true.
    if (i + 1 == aSteps.size()) {
      ProgressValue = step.ProgressAfter;
      ReportProgress();
    } else if (!Progress(step.ProgressAfter)) {
      return false;
    }
  }
  return true;
}

// ---- Reading one kind

void TCustomDBExtract::LogExtracting(std::string_view aKindPlural) {
  DoLogNextLine(std::string(reader_text::kExtracting) + std::string(aKindPlural) +
                std::string(reader_text::kExtractingEnd));
}

// When Take returns a query, it becomes the current one as it stands, with no SQL set and no Open
// here. Otherwise the lines go into the reader's own query, replacing its previous statement.
void TCustomDBExtract::OpenQuery(const std::vector<std::string>& aLines) {
  // A statement opened while one run ahead is the query replaces it, as on
  // the reader's own query: the reader's goes on, never the lane's, whose
  // connection may be running the lane's next statement.
  ResumeOwnQuery();
  if (prefetch_ != nullptr)
    if (std::unique_ptr<TQLNQuery> ahead = prefetch_->Take(aLines)) {
      // The own query is parked before query_ is overwritten; the assignment alone would destroy
      // it.
      own_query_ = std::move(query_);
      query_ = std::move(ahead);
      return;
    }
  Query().SQL().clear();
  for (const std::string& line : aLines) Query().SQL().push_back(line);
  Query().Open();
}

// If a query run ahead was current, it is destroyed here, so no reference obtained from Query()
// may be kept past this call.
void TCustomDBExtract::CloseQuery() {
  Query().Close();
  Query().SQL().clear();
  ResumeOwnQuery();
}

void TCustomDBExtract::PrefetchQueries(const std::vector<std::vector<std::string>>& aSetup,
                                       const std::vector<std::vector<std::vector<std::string>>>& aLanes) {
  // Ends an earlier prefetch first, which also makes Query() the reader's own again before its
  // ParamCheck is read below.
  EndPrefetch();
  prefetch_ = std::make_unique<TQueryPrefetch>(Connection(), Query().ParamCheck(), aSetup, aLanes);
}

std::size_t TCustomDBExtract::PrefetchLanes() const {
  return prefetch_ != nullptr ? prefetch_->LaneCount() : 0;
}

void TCustomDBExtract::ResumeOwnQuery() {
  if (own_query_ != nullptr) query_ = std::move(own_query_);
}

// The order matters: a query taken from the prefetch is freed while the prefetch still exists.
void TCustomDBExtract::EndPrefetch() {
  ResumeOwnQuery();
  prefetch_.reset();
}

TDbObj* TCustomDBExtract::AddReadObj(std::unique_ptr<TDbObj> aObj) {
  // A maker passed to ReadKind can return null to leave a row out.
  if (aObj == nullptr) return nullptr;
  FullLog(aObj->ObjName());
  return AddObj(std::move(aObj));
}

// aMakeObj is called once per row and must leave the cursor alone, since the loop advances it. It
// must not call OpenQuery either, which would replace the query being walked.
void TCustomDBExtract::ReadKind(std::string_view aKindPlural, const std::vector<std::string>& aLines,
                                const std::function<std::unique_ptr<TDbObj>(TQLNQuery&)>& aMakeObj) {
  LogExtracting(aKindPlural);
  OpenQuery(aLines);
  while (!Query().Eof()) {
    AddReadObj(aMakeObj(Query()));
    DoProcessMessages();
    // A stop keeps the rows already added and still reaches CloseQuery.
    if (StopRequested()) break;
    Query().Next();
  }
  CloseQuery();
}

// ---- Parse and link

std::unique_ptr<TCustomParser> TCustomDBExtract::CreateParser() {
  const TScriptLoadParser* registered = FindScriptLoadParser(DatabaseType());
  if (registered == nullptr || !registered->CreateForReader) return nullptr;
  std::unique_ptr<TCustomParser> parser = registered->CreateForReader(*this);
  if (parser != nullptr && registered->BeforeParse) registered->BeforeParse(*parser, Model());
  return parser;
}

// Expects the objects and their texts to be in the model already. Links are made only after every
// text has been parsed, and a dialect without a parser gives an error instead.
void TCustomDBExtract::ParseBodies(std::string_view aLogLine) {
  DoLogNextLine(std::string(aLogLine));
  std::unique_ptr<TCustomParser> parser = CreateParser();
  if (parser == nullptr) {
    DoErrorMessage(ExtractFailureText(*this, std::string(reader_text::kNoBodyParserBegin) +
                                                 std::string(DialectName(DatabaseType())) +
                                                 std::string(reader_text::kNoBodyParserEnd)));
    return;
  }
  parser->OnErrorMessage = OnErrorMessage;
  try {
    ParseStoredTexts(*parser);
    DoLogNextLine(std::string(reader_text::kLinking));
    parser->Link_Depend();
  } catch (...) {
    // The parser and its messages end with this function, so they are copied on both ways out;
    // ExtractDatabase judges success by the reader's own messages.
    MsgManager().CopyFrom(&parser->MsgManager());  // what the parser met before it gave up
    throw;
  }
  MsgManager().CopyFrom(&parser->MsgManager());
}

}  // namespace qln
