// GRANT and REVOKE.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/model/grant.h"
#include "core/model/objs.h"
#include "parsers/ib/ib_parser.h"
#include "parsers/ib/ib_parser_texts.h"
#include "parsers/ib/ib_symbols.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TStatType;
using enum TDbObject;
using enum TDbOperation;
using enum TGrantPrivilege;
using namespace ib_sy;

constexpr std::string_view kSystemPrefix = "RDB$";

// The five privileges ALL stands for on a table or view.
constexpr TGrantPrivilegeSet kAllPrivileges = {gntInsert, gntUpdate, gntDelete, gntSelect, gntReferences};

struct TKindWord {
  TSymbol Sy;
  TDbObject Kind;
};

// Kinds of a granted object, and of a grantee, the model keeps grants of.
constexpr TKindWord kObjectKinds[] = {
    {kProcedure, dboProcedure}, {kTable, dboTable}, {kTrigger, dboTrigger}, {kView, dboView}};
constexpr TKindWord kGranteeKinds[] = {
    {kProcedure, dboProcedure}, {kTrigger, dboTrigger}, {kUser, dboUser}, {kView, dboView}};

// Firebird 3 objects and grantees the model keeps no grants of.
constexpr std::string_view kNotModelledKinds[] = {"FUNCTION",  "PACKAGE", "SEQUENCE",  "GENERATOR",
                                                  "EXCEPTION", "DOMAIN",  "COLLATION", "CHARACTER"};

}  // namespace

// What one GRANT says, before it becomes grants of the model (one per grantee).
struct TIbParser::TGrantRead {
  TGrantPrivilegeSet Privilege;
  std::vector<std::string> Flds;  // the columns UPDATE or REFERENCES is limited to
  std::string ObjName;            // the object, or the role granted
  TDbObject ObjType = dboUnknown;
  struct TGrantee {
    std::string Name;
    TDbObject Kind = dboUnknown;  // dboUnknown: a role or a user, told apart by the model
  };
  std::vector<TGrantee> Grantees;
  int Option = 0;  // WITH GRANT OPTION, WITH ADMIN OPTION
  int Line = 0;
};

bool TIbParser::ReadDDLPrivilege(std::string& aWords) {
  // Firebird 3: CREATE kind, ALTER ANY kind, DROP ANY kind.
  if (Sy != kCreate && Sy != kAlter && Sy != kDrop) return false;
  aWords.clear();
  while (Sy != kTo && Sy != kFrom && Sy != kSyTerm && Sy != kSyEOF) {
    if (!aWords.empty()) aWords += ' ';
    aWords += AsciiUpper(Sy == kSyIdent || Sy >= kSyFirstKeyword ? Ident : SymbolText());
    NextSymbol();
  }
  return true;
}

void TIbParser::ParseGrant() {
  TGrantRead grant;
  grant.Line = Line;
  NextSymbol();  // GRANT
  if (std::string ddl; ReadDDLPrivilege(ddl)) {
    NotModelled(ib_text::kKindDDLPrivilege, ddl);
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboGrant, odbCreate);
  }
  // A grant on or to a Firebird 3 object the model has no kind for: "on
  // sequence", "to function".
  std::string left_out;
  const bool privileges = Sy == kAll || Sy == kSelect || Sy == kInsert || Sy == kDelete || Sy == kExecute ||
                          Sy == kUpdate || Sy == kReferences || IsWord("USAGE");
  if (privileges) {
    for (;;) {
      switch (Sy) {
        case kAll:
          grant.Privilege += kAllPrivileges;
          NextSymbol();
          if (Sy == kPrivileges) NextSymbol();
          break;
        case kSelect: grant.Privilege.Include(gntSelect); NextSymbol(); break;
        case kInsert: grant.Privilege.Include(gntInsert); NextSymbol(); break;
        case kDelete: grant.Privilege.Include(gntDelete); NextSymbol(); break;
        case kExecute: grant.Privilege.Include(gntExecute); NextSymbol(); break;
        case kUpdate:
        case kReferences:
          grant.Privilege.Include(Sy == kUpdate ? gntUpdate : gntReferences);
          NextSymbol();
          if (Sy == kSyLParen) ReadNameList(grant.Flds);
          break;
        default:
          if (IsWord("USAGE"))  // Firebird 3: on sequences, exceptions and the like
            NextSymbol();
          else
            Check(kOn);
          break;
      }
      if (Sy != kSyComma) break;
      NextSymbol();
    }
    if (Check(kOn)) NextSymbol();
    for (const TKindWord& k : kObjectKinds) {
      if (Sy == k.Sy) {
        grant.ObjType = k.Kind;
        NextSymbol();
        break;
      }
    }
    if (grant.ObjType == dboUnknown) {
      for (std::string_view word : kNotModelledKinds) {
        if (IsWord(word)) {
          left_out = "on " + AsciiLower(word);
          if (Sy == kChar) NextSymbol();  // CHARACTER SET
          NextSymbol();
          break;
        }
      }
    }
    ReadName(grant.ObjName);
    if (!left_out.empty()) left_out += " " + grant.ObjName;
    if (grant.ObjType == dboUnknown && left_out.empty() && Objs != nullptr) {
      // Without a kind word the model tells a table from a view; a system
      // table read by SELECT is a table all the same.
      if (Objs->GetTable(grant.ObjName) != nullptr)
        grant.ObjType = dboTable;
      else if (Objs->GetView(grant.ObjName) != nullptr)
        grant.ObjType = dboView;
    }
    if (grant.ObjType == dboUnknown && left_out.empty() && grant.Privilege.Contains(gntSelect) &&
        StartsWithText(grant.ObjName, kSystemPrefix))
      grant.ObjType = dboTable;
  } else {
    // A role granted to users.
    grant.ObjType = dboRole;
    ReadName(grant.ObjName);
  }
  if (Check(kTo)) {
    do {
      NextSymbol();
      TGrantRead::TGrantee grantee;
      for (const TKindWord& k : kGranteeKinds) {
        if (Sy == k.Sy) {
          grantee.Kind = k.Kind;
          NextSymbol();
          break;
        }
      }
      std::string left_out_grantee;
      if (grantee.Kind == dboUnknown && IsWord("ROLE")) {
        grantee.Kind = dboRole;
        NextSymbol();
      } else if (grantee.Kind == dboUnknown && (Sy == kFunction || IsWord("PACKAGE"))) {
        left_out_grantee = "to " + AsciiLower(Ident);
        NextSymbol();
      }
      if (!ReadName(grantee.Name)) break;
      if (!left_out_grantee.empty() && left_out.empty()) left_out = left_out_grantee + " " + grantee.Name;
      grant.Grantees.push_back(grantee);
    } while (Sy == kSyComma);
  }
  if (Sy == kWith) {
    NextSymbol();
    if ((Sy == kGrant || IsWord("ADMIN")) && NextWordIs("OPTION")) {
      NextSymbol();
      NextSymbol();
      grant.Option = 1;
    } else {
      ErrMsg(ib_text::kGrantAdminOption);
    }
  }
  if (!left_out.empty())
    NotModelled(ib_text::kKindGrant, left_out);
  else if (!ErrorsInStatement())
    FileGrant(grant);
  EndStatement(stStatement, grant.ObjName, dboGrant, odbCreate);
}

void TIbParser::ParseRevoke() {
  NextSymbol();  // REVOKE
  if (std::string ddl; ReadDDLPrivilege(ddl)) NotModelled(ib_text::kKindDDLPrivilege, ddl);
  SkipUntil({kSyTerm});
  EndStatement(stStatement, {}, dboGrant, odbDrop);
}

void TIbParser::FileGrant(const TGrantRead& aGrant) {
  if (Objs == nullptr) return;
  // The server keeps a row per privilege, column and grantee; the model joins
  // them as the catalogue reader does: one grant per grantee, object and
  // option for the privileges on the whole object, and one per privilege
  // limited to columns.
  std::vector<std::pair<TGrantPrivilegeSet, std::vector<std::string>>> parts;
  TGrantPrivilegeSet whole = aGrant.Privilege;
  if (!aGrant.Flds.empty()) {
    whole = {};
    for (const TGrantPrivilege p : {gntSelect, gntInsert, gntDelete, gntExecute})
      if (aGrant.Privilege.Contains(p)) whole.Include(p);
    for (const TGrantPrivilege p : {gntUpdate, gntReferences}) {
      if (!aGrant.Privilege.Contains(p)) continue;
      TGrantPrivilegeSet limited;
      limited.Include(p);
      parts.emplace_back(limited, aGrant.Flds);
    }
  }
  if (whole != TGrantPrivilegeSet{} || aGrant.ObjType == dboRole) parts.emplace(parts.begin(), whole, std::vector<std::string>{});
  for (const TGrantRead::TGrantee& grantee : aGrant.Grantees) {
    for (const auto& [privilege, columns] : parts) {
      auto grant = std::make_unique<TGntData>(Objs);
      grant->User = grantee.Name;
      grant->GntUserType = grantee.Kind;
      grant->GntObjName = aGrant.ObjName;
      grant->GntObjType = aGrant.ObjType;
      grant->Option = aGrant.Option;
      grant->Privilege = privilege;
      grant->Flds = columns;
      std::unique_ptr<TDbObj> filed = std::move(grant);
      Objs->AddGrant(filed);  // one the model joined to an earlier grant is freed here
    }
  }
}

}  // namespace qln
