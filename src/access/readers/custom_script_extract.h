// The script-file readers: a dialect's parser reads one or more SQL script
// files (or given lines) into the model of the reader's holder. The reader
// owns its parser from the moment a holder is linked; the parser comes from the
// registration of the reader's dialect (script_load_parser.h).
//
// Everything a run reports ends in the reader's own message list, which is what
// MsgManager gives the comparison engine: the reader's entries (a name that
// matches no file, a refused load, a stop) and the parser's (every parse error
// and warning) in the order they arose. ExtractDatabase answers True exactly
// when that list holds no error, so a side read only in part never reaches the
// compare passes, which would drop whatever is missing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/vocabulary/events.h"

namespace qln {

class TCustomParser;

class TCustomScriptExtract : public TCustomExtract {
 public:
  TCustomScriptExtract();
  ~TCustomScriptExtract() override;

  std::string_view ClassName() const override { return "TCustomScriptExtract"; }

  // Frees the parser, links the holder and, with one, makes the parser anew.
  void SetDBStructure(TCustomDBStructure* value) override;

  // Reads every file of ScriptFileNames, in order, into the model; every file
  // is read even after a failure. Reports each name of ScriptFileName that
  // matched no file as "File not found: " + the name.
  bool ExtractDatabase() override;
  // Reads the given lines instead of files (the parser names them after
  // ScriptFileName); False without a holder, without a report.
  bool ExtractDatabase(const std::vector<std::string>& AScript);
  // A script reader reads files (or lines) into its own holder's model; an
  // OnLoadScript handler is then called on the reading thread.
  bool ReadsOnAnyThread() const override { return true; }

  // One name, or several each in double quotes (script_file_names.h). Writing
  // it expands the names into ScriptFileNames and remembers the names that
  // matched no file.
  const std::string& ScriptFileName() const { return script_file_name_; }
  void SetScriptFileName(std::string_view aText);
  // The files to read. Writing copies the list as it is (no expansion) and sets
  // ScriptFileName to the names joined, each in double quotes.
  const std::vector<std::string>& ScriptFileNames() const { return script_file_names_; }
  void SetScriptFileNames(const std::vector<std::string>& aList);

  // The reader's parser; null without holder or while the dialect has none.
  TCustomParser* Parser() const { return parser_.get(); }

  // Lines an OnLoadScript handler puts here for the file it is asked for;
  // emptied once the file is read.
  std::vector<std::string> Script;
  // Asked for each file before it is read. A handler that reports it loaded
  // and fills Script has those lines read in place of the file; one that
  // reports it loaded and leaves Script empty has the file read from disk;
  // one that reports it not loaded fails the run.
  TLoadScriptEvent OnLoadScript;

 protected:
  // The parser of the reader's dialect, with the reader as owner; null when
  // none is registered for the dialect. A reader of no dialect reads with the
  // bare framework parser.
  virtual std::unique_ptr<TCustomParser> CreateParser();
  // Hands the parser what the model knows before each read (the registration's
  // BeforeParse: the InterBase/Firebird server version and SQL dialect).
  virtual void BeforeParse();

 private:
  // The model cleared and set up for a read from scripts; the parser ready
  // with its messages emptied. False (reported) without a parser.
  bool PrepareRead();
  // Gives the parser the reader's current handlers.
  void WireParser();
  // Reads one file, or the lines an OnLoadScript handler gave for it.
  void ReadFile(const std::string& aFileName);
  // The parser's entries since the last call, appended to the reader's list.
  void TakeParserMessages();
  // A stop requested by the Terminate command, reported once; True when set.
  bool Terminated();
  // Runs a parser operation and takes its messages; an exception becomes an
  // error entry naming aWhere (the file read) when that is given.
  template <typename F>
  void Guarded(const std::string& aWhere, F&& f);

  std::string script_file_name_;
  std::vector<std::string> script_file_names_;
  std::vector<std::string> unmatched_names_;  // names of ScriptFileName that matched no file
  std::unique_ptr<TCustomParser> parser_;     // owned
  std::size_t parser_messages_taken_ = 0;
  bool terminated_ = false;
};

}  // namespace qln
