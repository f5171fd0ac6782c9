// The script text of a statement list: what the main window saves and shows,
// and what a DBA runs by hand (isql, psql, sqlcmd) when not through Quillon.
#include <string>
#include <vector>

#include "access/exec/sql_exec.h"
#include "core/vocabulary/dialect_text.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDatabaseType;

// Appends a text line by line: cut at each line break, the piece after the last
// one a line too, so a text ending in a line break leaves an empty line.
void AppendText(std::vector<std::string>& sList, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find(kCrLf, start);
    if (end == std::string_view::npos) {
      sList.emplace_back(text.substr(start));
      return;
    }
    sList.emplace_back(text.substr(start, end - start));
    start = end + kCrLf.size();
  }
}

// The statement's lines, each followed by a line break.
void AppendLines(std::vector<std::string>& sList, const std::vector<std::string>& lines) {
  sList.insert(sList.end(), lines.begin(), lines.end());
}

// Statements whose text holds terminators of its own: on InterBase/Firebird
// they run under "SET TERM ^".
bool HoldsOwnTerminators(const TStatement& st) {
  return st.Typ == stProcedure || st.Typ == stTrigger || st.Typ == stExecuteBlock;
}

// Procedures, triggers, EXECUTE BLOCKs and package bodies are written as blocks.
bool IsBlock(const TStatement& st) {
  return HoldsOwnTerminators(st) ||
         (st.Typ == stStatement && st.ObjType == TDbObject::dboPackage &&
          st.Operation == TDbOperation::odbCreate);
}

}  // namespace

void TSQLExec::GetScript(std::vector<std::string>& sList, bool LineReNumber) {
  const TDatabaseType db = DatabaseType();
  const std::string term(DefaultTermStr(db));
  const bool generate_commit = db == dbInterBase && IBServerOptions().IBCompareOptions().GenerateCOMMIT;
  // Procedures and triggers of InterBase/Firebird run under "SET TERM ^": one
  // run spans every routine in a row, comments between them included.
  bool run_open = false;
  auto line_number = [&](TStatement& st) {
    if (LineReNumber) st.Line = static_cast<int>(sList.size());
  };

  for (int i = 0; i < StatementsCount(); ++i) {
    TStatement& st = *GetStatement(i);
    line_number(st);
    if (st.Disabled) continue;

    if (HoldsOwnTerminators(st)) {
      if (!run_open) {
        run_open = true;
        if (db == dbInterBase) {
          AppendText(sList, "SET TERM ^ ;\r\n");
          line_number(st);
        }
      }
    } else if (st.Typ != stComment && run_open) {
      run_open = false;
      if (db == dbInterBase) {
        AppendText(sList, "SET TERM ; ^\r\n");
        line_number(st);
      }
    }

    const std::string trimmed = Trim(JoinLines(st.Text));
    if (IsBlock(st)) {
      if (db == dbInterBase || db == dbOracle) {
        AppendLines(sList, st.Text);
        AppendText(sList, db == dbInterBase ? "^\r\n" : "/\r\n");
      } else {
        AppendText(sList, trimmed + term);
      }
    } else if (st.Typ == stDescription) {
      AppendText(sList, trimmed + ";\r\n");
    } else if (st.ObjType == TDbObject::dboView) {
      if (db == dbInterBase && trimmed.find(kCrLf) == std::string::npos)
        AppendText(sList, trimmed + term);
      else
        AppendText(sList, trimmed + std::string(kCrLf) + term);
    } else {
      switch (st.Typ) {
        case stConnect:
        case stCreateDb:
        case stSet:
        case stStatement:
        case stSetNames:
        case stCharSet:
        case stSqlDialect: AppendText(sList, trimmed + st.Term); break;
        case stReconnect:
        case stSetBlobFile:
        case stInsert:
        case stUpdate:
        case stDelete: AppendText(sList, trimmed + term); break;
        default: AppendText(sList, trimmed); break;  // commit, comment, select, package
      }
    }

    if (generate_commit &&
        (st.Typ == stStatement || HoldsOwnTerminators(st) || st.Typ == stDescription))
      sList.emplace_back(run_open ? "COMMIT WORK ^" : "COMMIT WORK;");
  }
  if (run_open && db == dbInterBase) AppendText(sList, "SET TERM ; ^\r\n");
}

}  // namespace qln
