// CREATE INDEX, CREATE XML INDEX, the indexes inside CREATE TABLE, index
// options and filegroups.
#include <string>

#include "core/model/index.h"
#include "core/model/objs.h"
#include "core/model/table.h"
#include "core/vocabulary/option_records.h"
#include "parsers/mssql/mssql_parser.h"
#include "parsers/mssql/mssql_parser_texts.h"
#include "parsers/mssql/mssql_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using namespace tsql_sy;
using enum TDbObject;

// Ties an option word to the bool member it sets, so ParseIndexOptions can handle all switch
// options through one table lookup instead of a branch for each word.
struct TSwitchOption {
  std::string_view Word;
  bool TIndexOptions::*Field;
};

// The index options written NAME = ON | OFF (or, in the older form, NAME alone).
constexpr TSwitchOption kSwitchOptions[] = {
    {"IGNORE_DUP_KEY", &TIndexOptions::IgnoreDupKey},
    {"SORT_IN_TEMPDB", &TIndexOptions::SortInTempDb},
    {"PAD_INDEX", &TIndexOptions::PadIndex},
    {"DROP_EXISTING", &TIndexOptions::DropExisting},
    {"ONLINE", &TIndexOptions::Online},
    {"ALLOW_ROW_LOCKS", &TIndexOptions::AllowRowLocks},
    {"ALLOW_PAGE_LOCKS", &TIndexOptions::AllowPageLocks},
    {"STATISTICS_NORECOMPUTE", &TIndexOptions::StatisticsNorecompute},
};

// Options of newer servers that describe how the index is stored or built,
// not what it is: read and not kept.
constexpr std::string_view kStorageOptions[] = {"DATA_COMPRESSION", "OPTIMIZE_FOR_SEQUENTIAL_KEY",
                                                "XML_COMPRESSION", "RESUMABLE", "MAX_DURATION"};

}  // namespace

// Expects WITH to be consumed already. Clearing first means the result reflects this list alone.
// The parenthesized form must end in a closing parenthesis; the bare form simply ends at the first
// option not followed by a comma.
void TMSSQLParser::ParseIndexOptions(TIndexOptions& aOptions) {
  aOptions.Clear();
  const bool parenthesized = Sy == kSyLParen;
  if (parenthesized) NextSymbol();
  for (;;) {
    if (Sy == kFillFactor) {
      NextSymbol();
      CheckNext(kSyEqual);
      if (Check(kSyInteger)) aOptions.FillFactor = IntVal;
      NextSymbol();
    } else if (IsIdent("MAXDOP")) {
      NextSymbol();
      CheckNext(kSyEqual);
      if (Check(kSyInteger)) aOptions.MaxDop = IntVal;
      NextSymbol();
    } else {
      // Three outcomes are told apart here: a switch leaves option set, a storage word leaves only
      // storage true and its value is dropped, and anything else is an error.
      const TSwitchOption* option = nullptr;
      bool storage = false;
      if (Sy == kSyIdent) {
        for (const TSwitchOption& o : kSwitchOptions)
          if (IsIdent(o.Word)) option = &o;
        for (std::string_view word : kStorageOptions) storage = storage || IsIdent(word);
      }
      if (option == nullptr && !storage) {
        ErrMsg(tsql_text::kUnknownIndexOption);
        // The rest of the list: its own errors would only repeat this one.
        if (parenthesized)
          while (Sy != kSyRParen && Sy != kSyTerm && !AtTextEnd()) {
            // A nested group is skipped whole, so its closing parenthesis is not taken for the end
            // of the list, which the final CheckNext still has to see.
            if (Sy == kSyLParen)
              SkipParenthesized();
            else
              NextSymbol();
          }
        break;
      }
      NextSymbol();
      // A name without "= value" counts as on: PAD_INDEX alone gives true, PAD_INDEX = OFF gives
      // false.
      bool value = true;
      if (Sy == kSyEqual) {
        NextSymbol();
        value = Sy == kOn;
        NextSymbol();
        // DATA_COMPRESSION = PAGE ON PARTITIONS (1 TO 4)
        if (storage && Sy == kOn) {
          // Steps over ON and then PARTITIONS. The partition list is skipped as a unit, so a comma
          // inside it does not look like the next option.
          NextSymbol();
          NextSymbol();
          if (Sy == kSyLParen) SkipParenthesized();
        }
      }
      if (option != nullptr) aOptions.*(option->Field) = value;
    }
    if (Sy != kSyComma) break;
    NextSymbol();
  }
  if (parenthesized) CheckNext(kSyRParen);
}

// Leaves aFileGroup as it was when there is no ON clause, and empties it for ON DEFAULT. With ON
// ps(col) the name ps is kept and the column is dropped.
void TMSSQLParser::ReadFileGroup(TCompactString& aFileGroup) {
  if (Sy == kOn) {
    NextSymbol();
    if (Sy == kSyIdent || Sy == kSyString) {
      aFileGroup = Sy == kSyString ? StrVal : Ident;
      NextSymbol();
      // A partition scheme names the column it partitions by.
      if (Sy == kSyLParen) SkipParenthesized();
    } else if (Sy == kDefault) {
      aFileGroup.clear();
      NextSymbol();
    } else {
      ErrMsg(tsql_text::kMustBeFileGroup);
      NextSymbol();
    }
  }
  if (IsIdent("TEXTIMAGE_ON") || IsIdent("FILESTREAM_ON")) {
    NextSymbol();
    NextSymbol();
  }
  // Tested last, so the clause is consumed either way and the parse position does not depend on
  // this setting.
  if (IgnoreFileGroup()) aFileGroup.clear();
}

// Reads the clauses in their fixed order: columns, INCLUDE, WHERE, WITH, filegroup. Returns false
// if there was a filter, because its text is not stored and the index would be incomplete; the
// remaining clauses are still read so the caller continues at the right place.
bool TMSSQLParser::ParseIndexTail(TIdxData& aIndex) {
  if (Sy == kSyLParen) ReadColumnList(&aIndex.Flds);
  if (IsIdent("INCLUDE")) {
    NextSymbol();
    ReadColumnList(&aIndex.IncludeCols);
  }
  bool filtered = false;
  if (Sy == kWhere) {
    // The filter: to the options, the filegroup, the end of an index inside
    // CREATE TABLE or the statement's end.
    filtered = true;
    NextSymbol();
    // In WHERE a IN (1, 2) WITH (...), the group (1, 2) is skipped whole, so its comma does not
    // end the filter and the loop stops at WITH. Identifiers are never tested as a statement
    // start, since they can be column names.
    while (Sy != kWith && Sy != kOn && Sy != kSySemicolon && Sy != kSyComma && Sy != kSyRParen &&
           Sy != kSyTerm && !AtTextEnd() && !(Sy != kSyIdent && Sy != kSyLParen && IsStatementStart())) {
      if (Sy == kSyLParen)
        SkipParenthesized();
      else
        NextSymbol();
    }
  }
  if (Sy == kWith) {
    NextSymbol();
    ParseIndexOptions(aIndex.IndexOptions);
    aIndex.FillFactor = aIndex.IndexOptions.FillFactor;
  }
  ReadFileGroup(aIndex.FileGroup);
  return !filtered;
}

// The index name must be stored before the table name is read, because both arrive in
// IdentObjName. The schema is likewise taken after the table name, so the index gets its table's
// schema.
void TMSSQLParser::ReadIndexNameAndTable(TIdxData& aIndex) {
  CheckNext(kIndex);
  ReadObjectName(dboUnknown);
  aIndex.SetObjName(IdentObjName);
  CheckNext(kOn);
  ReadObjectName(dboTable);
  aIndex.TblName = IdentObjName;
  aIndex.SetSchema(OwnerSchema());
}

void TMSSQLParser::ParseCreateIndex(bool aUnique, bool aClustered) {
  auto index = std::make_unique<TIdxData>(Objs);
  index->Unique = aUnique;
  index->Clustered = aClustered;
  ReadIndexNameAndTable(*index);
  const bool kept = ParseIndexTail(*index);
  DoLogNextLine(std::string(tsql_text::kLogIndex) + index->Def());
  stDbObj = dboIndex;
  stDbOper = TDbOperation::odbCreate;
  stObjName = index->ObjName();
  // By now the whole statement has been read and logged; the filtered index is only reported, and
  // is destroyed on return.
  if (!kept) {
    Warn(std::string(tsql_text::kNotHeld) + std::string(tsql_text::kFilteredIndex) + index->ObjName() +
             std::string(tsql_text::kIndexLeftOut),
         st_line_, st_col_);
    return;
  }
  FileObject(std::move(index));
}

void TMSSQLParser::ParseInlineIndex(TTblData& aTable, bool aRegister) {
  // Saved before anything is consumed, so a warning given after the tail was read still points at
  // the start of this index.
  const int line = SyLine, col = SyCol;
  NextSymbol();
  auto index = std::make_unique<TIdxData>(Objs);
  ReadObjectName(dboUnknown);
  index->SetObjName(IdentObjName);
  index->TblName = aTable.ObjName();
  index->SetSchema(aTable.Schema());
  if (Sy == kUnique) {
    index->Unique = true;
    NextSymbol();
  }
  if (Sy == kClustered || Sy == kNonclustered) {
    index->Clustered = Sy == kClustered;
    NextSymbol();
  }
  // Empty means the index can be held. If it is both columnstore and filtered, the later
  // assignment wins and one warning is given.
  std::string_view left_out;
  if (IsIdent("COLUMNSTORE")) {
    left_out = tsql_text::kColumnstoreIndex;
    NextSymbol();
  }
  if (!ParseIndexTail(*index)) left_out = tsql_text::kFilteredIndex;
  if (!left_out.empty()) {
    Warn(std::string(tsql_text::kNotHeld) + std::string(left_out) + index->ObjName() +
             std::string(tsql_text::kIndexLeftOut),
         line, col);
    return;
  }
  // Without aRegister the text is still consumed and warnings still appear, but the index is
  // discarded.
  if (aRegister) FileObject(std::move(index));
}

void TMSSQLParser::ParseColumnstoreIndex() {
  // The model holds row indexes only; the statement is read to its end.
  NextSymbol();
  // A local object is enough, as it only receives the parsed parts and supplies the name for the
  // warning.
  TIdxData index(Objs);
  ReadIndexNameAndTable(index);
  ParseIndexTail(index);
  Warn(std::string(tsql_text::kNotHeld) + std::string(tsql_text::kColumnstoreIndex) + index.ObjName() +
           std::string(tsql_text::kIndexLeftOut),
       st_line_, st_col_);
}

void TMSSQLParser::ParseCreateXmlIndex() {
  auto index = std::make_unique<TIdxData>(Objs);
  index->Xml = true;
  if (Sy == kPrimary) {
    index->Primary = true;
    NextSymbol();
  }
  // The word XML may have been read already, to tell the index from a schema collection.
  if (Sy != kIndex) {
    MustBe("XML");
    NextSymbol();
  }
  ReadIndexNameAndTable(*index);
  if (Sy == kSyLParen) ReadColumnList(&index->Flds);
  if (IsIdent("INCLUDE")) {
    NextSymbol();
    ReadColumnList(&index->IncludeCols);
  }
  if (IsIdent("USING")) {
    // A secondary XML index: the primary one it is built on, and for what.
    NextSymbol();
    MustBe("XML");
    NextSymbol();
    CheckNext(kIndex);
    ReadObjectName(dboUnknown);
    // The reference is kept as clause text: FOR path appends " FOR PATH". The word is taken from
    // Ident or SyResWord, depending on whether the scanner sees it as an identifier or a reserved
    // word.
    index->UsingIndex = "USING XML INDEX " + QuoteIdent(IdentObjName);
    if (Sy == kFor) {
      NextSymbol();
      index->UsingIndex += " FOR " + AsciiUpper(Sy == kSyIdent ? Ident : SyResWord);
      NextSymbol();
    }
    // A WITH directly after the USING clause fills XmlIndexOptions; without USING, the options go
    // to IndexOptions below.
    if (Sy == kWith) {
      NextSymbol();
      ParseIndexOptions(index->XmlIndexOptions);
    }
  }
  if (Sy == kWith) {
    NextSymbol();
    ParseIndexOptions(index->IndexOptions);
    index->FillFactor = index->IndexOptions.FillFactor;
  }
  ReadFileGroup(index->FileGroup);
  // Def() has to be called before the move on the next line, which leaves index null.
  DoLogNextLine(std::string(tsql_text::kLogXmlIndex) + index->Def());
  FileObject(std::move(index));
}

}  // namespace qln
