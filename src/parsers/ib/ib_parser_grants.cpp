// GRANT and REVOKE.
#include <algorithm>
#include <memory>
#include <span>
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
  bool AllObjects = false;  // REVOKE ... ON ALL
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

void TIbParser::ReadGrantTerms(TGrantRead& aGrant, TSymbol aGranteesWord, std::string& aLeftOut) {
  // A grant on or to a Firebird 3 object the model has no kind for: "on
  // sequence", "to function".
  const bool privileges = Sy == kAll || Sy == kSelect || Sy == kInsert || Sy == kDelete || Sy == kExecute ||
                          Sy == kUpdate || Sy == kReferences || IsWord("USAGE");
  if (privileges) {
    for (;;) {
      switch (Sy) {
        case kAll:
          aGrant.Privilege += kAllPrivileges;
          NextSymbol();
          if (Sy == kPrivileges) NextSymbol();
          break;
        case kSelect:
          aGrant.Privilege.Include(gntSelect);
          NextSymbol();
          break;
        case kInsert:
          aGrant.Privilege.Include(gntInsert);
          NextSymbol();
          break;
        case kDelete:
          aGrant.Privilege.Include(gntDelete);
          NextSymbol();
          break;
        case kExecute:
          aGrant.Privilege.Include(gntExecute);
          NextSymbol();
          break;
        case kUpdate:
        case kReferences:
          aGrant.Privilege.Include(Sy == kUpdate ? gntUpdate : gntReferences);
          NextSymbol();
          if (Sy == kSyLParen) ReadNameList(aGrant.Flds);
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
    if (Sy == kAll && aGranteesWord == kFrom) {
      // REVOKE ALL ON ALL: every privilege on every object.
      aGrant.AllObjects = true;
      NextSymbol();
    } else {
      for (const TKindWord& k : kObjectKinds) {
        if (Sy == k.Sy) {
          aGrant.ObjType = k.Kind;
          NextSymbol();
          break;
        }
      }
      if (aGrant.ObjType == dboUnknown) {
        for (std::string_view word : kNotModelledKinds) {
          if (IsWord(word)) {
            aLeftOut = "on " + AsciiLower(word);
            if (Sy == kChar) NextSymbol();  // CHARACTER SET
            NextSymbol();
            break;
          }
        }
      }
      ReadName(aGrant.ObjName);
    }
    if (!aLeftOut.empty()) aLeftOut += " " + aGrant.ObjName;
    if (aGrant.ObjType == dboUnknown && aLeftOut.empty() && Objs != nullptr) {
      // Without a kind word the model tells a table from a view; a system
      // table read by SELECT is a table all the same.
      if (Objs->GetTable(aGrant.ObjName) != nullptr)
        aGrant.ObjType = dboTable;
      else if (Objs->GetView(aGrant.ObjName) != nullptr)
        aGrant.ObjType = dboView;
    }
    if (aGrant.ObjType == dboUnknown && aLeftOut.empty() && aGrant.Privilege.Contains(gntSelect) &&
        StartsWithText(aGrant.ObjName, kSystemPrefix))
      aGrant.ObjType = dboTable;
  } else {
    // A role granted to users.
    aGrant.ObjType = dboRole;
    ReadName(aGrant.ObjName);
  }
  if (Check(aGranteesWord)) {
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
      if (!left_out_grantee.empty() && aLeftOut.empty()) aLeftOut = left_out_grantee + " " + grantee.Name;
      aGrant.Grantees.push_back(grantee);
    } while (Sy == kSyComma);
  }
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
  std::string left_out;
  ReadGrantTerms(grant, kTo, left_out);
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
  if (std::string ddl; ReadDDLPrivilege(ddl)) {
    NotModelled(ib_text::kKindDDLPrivilege, ddl);
    SkipUntil({kSyTerm});
    return EndStatement(stStatement, {}, dboGrant, odbDrop);
  }
  // GRANT OPTION FOR, ADMIN OPTION FOR: only the right to pass it on goes.
  bool option_only = false;
  if ((Sy == kGrant || IsWord("ADMIN")) && NextWordIs("OPTION")) {
    NextSymbol();
    NextSymbol();
    CheckNext(kFor);
    option_only = true;
  }
  TGrantRead revoke;
  revoke.Line = Line;
  std::string left_out;
  ReadGrantTerms(revoke, kFrom, left_out);
  if (IsWord("GRANTED")) {  // GRANTED BY user: who gave it, which the model does not keep
    NextSymbol();
    CheckNext(kBy);
    std::string grantor;
    ReadName(grantor);
  }
  if (!left_out.empty())
    NotModelled(ib_text::kKindGrant, left_out);
  else if (Sy == kSyTerm && !ErrorsInStatement())
    Revoke(revoke, option_only);
  EndStatement(stStatement, {}, dboGrant, odbDrop);
}

void TIbParser::Revoke(const TGrantRead& aRevoke, bool aOptionOnly) {
  if (Objs == nullptr) return;
  const bool role = aRevoke.ObjType == dboRole;
  const auto revoked_from = [&](const TGntData& aGrant) {
    return std::ranges::any_of(aRevoke.Grantees, [&](const TGrantRead::TGrantee& g) {
      return g.Name == aGrant.User &&
             (g.Kind == dboUnknown || aGrant.GntUserType == dboUnknown || g.Kind == aGrant.GntUserType);
    });
  };
  // Columns named limit UPDATE and REFERENCES to those columns; the other
  // privileges named go from the whole object. Without columns a privilege
  // goes from the object and from each of its columns.
  TGrantPrivilegeSet on_object = aRevoke.Privilege;
  TGrantPrivilegeSet on_columns;
  if (!aRevoke.Flds.empty())
    for (const TGrantPrivilege p : {gntUpdate, gntReferences})
      if (on_object.Contains(p)) {
        on_object.Exclude(p);
        on_columns.Include(p);
      }
  // What a REVOKE takes from a grant: privileges, or (for one limited to
  // columns, by a REVOKE that names columns) columns.
  struct TTaken {
    const TDbObj* Grant;
    TGrantPrivilegeSet Privileges;
    bool Columns;
  };
  std::vector<TDbObj*> candidates;
  if (aRevoke.AllObjects)
    candidates.assign(Objs->Gnt.begin(), Objs->Gnt.end());
  else
    candidates = Objs->GrantsNamed(std::span<const std::string>(&aRevoke.ObjName, 1));
  std::vector<TTaken> touched;
  for (TDbObj* obj : candidates) {
    const auto* grant = dynamic_cast<const TGntData*>(obj);
    if (grant == nullptr || !revoked_from(*grant)) continue;
    if (aRevoke.AllObjects) {
      touched.push_back({obj, grant->Privilege, false});
      continue;
    }
    if (grant->GntObjName != aRevoke.ObjName || (grant->GntObjType == dboRole) != role) continue;
    if (aOptionOnly && grant->Option == 0) continue;
    if (role) {
      touched.push_back({obj, grant->Privilege, false});
    } else if (grant->Flds.empty() || aRevoke.Flds.empty()) {
      const TGrantPrivilegeSet taken =
          grant->Privilege * (grant->Flds.empty() ? on_object : aRevoke.Privilege);
      if (!taken.Empty()) touched.push_back({obj, taken, false});
    } else if (!(grant->Privilege * on_columns).Empty()) {
      touched.push_back({obj, grant->Privilege, true});
    }
  }
  const auto named = [&](const std::string& aColumn) {
    return std::ranges::find(aRevoke.Flds, aColumn) != aRevoke.Flds.end();
  };
  // The model keys a grant by its text: a grant that changes is taken out and
  // filed again.
  for (const TTaken& t : touched) {
    std::unique_ptr<TDbObj> held = Objs->ExtractGrant(t.Grant);
    auto* grant = static_cast<TGntData*>(held.get());
    if (aOptionOnly) {
      // The option goes from the privileges named; the others keep it.
      auto kept = std::make_unique<TGntData>(Objs);
      kept->Privilege = grant->Privilege - t.Privileges;
      kept->User = grant->User;
      kept->GntUserType = grant->GntUserType;
      kept->GntObjName = grant->GntObjName;
      kept->GntObjType = grant->GntObjType;
      kept->Flds = grant->Flds;
      kept->Option = 1;
      grant->Privilege = t.Privileges;
      grant->Option = 0;
      if (t.Columns) {
        // The columns named lose the option, the others keep it.
        kept->Privilege = grant->Privilege;
        std::erase_if(kept->Flds, named);
        std::erase_if(grant->Flds, [&](const std::string& f) { return !named(f); });
      }
      if (!kept->Privilege.Empty() && !(t.Columns && kept->Flds.empty())) {
        std::unique_ptr<TDbObj> filed = std::move(kept);
        Objs->AddGrant(filed);
      }
      if (!grant->Flds.empty() || !t.Columns) Objs->AddGrant(held);
      continue;
    }
    if (aRevoke.AllObjects || role) continue;  // freed
    if (t.Columns) {
      std::erase_if(grant->Flds, named);
      if (!grant->Flds.empty()) Objs->AddGrant(held);
      continue;  // else freed: no column is left to it
    }
    grant->Privilege -= t.Privileges;
    if (!grant->Privilege.Empty()) Objs->AddGrant(held);
  }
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
    if (grantee.Kind != dboUser) object_grantees_.insert(grantee.Name);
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
