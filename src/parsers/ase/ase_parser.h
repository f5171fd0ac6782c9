// The Sybase ASE script parser: the T-SQL parser made with ASE's traits (its
// keyword table, 8-bit names, no default owner, no second pass, no links from
// what bodies read) and ASE's own grammar where it differs:
//   - USE names the script's database; DISK, DUMP TRAN; no WITH statement;
//   - a column's DEFAULT belongs to the column (no default constraint), Java
//     class types (java.lang.String), LOCK schemes;
//   - a foreign key without referenced columns takes the referenced table's
//     primary (else first unique) key;
//   - routine clauses (LANGUAGE JAVA ... EXTERNAL NAME: no body);
//   - GRANT of a role, CREATE ROLE, sp_addlogin and sp_adduser into the
//     model's roles; ALTER TABLE ... REPLACE column DEFAULT;
//   - the message functions MSGSEND, MSGRECV, MSGPUBLISH and MSGCONSUME.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "parsers/mssql/mssql_parser.h"

namespace qln {

class TASEParser : public TMSSQLParser {
 public:
  explicit TASEParser(TCustomExtract* aExtractor);

  std::string_view ClassName() const override { return "TASEParser"; }

  std::string QuoteIdent(std::string_view aIdent) override;
  bool IsStatementStart() const override;
  // As the family's, but for constraints: a default's stored body loses its
  // doubled parentheses; a check's Body is taken from its stored text
  // ([CONSTRAINT name] CHECK (...)); their column lists stay as given.
  void ParseObjText(TDbObj* aObj) override;

 protected:
  bool CaseSensitiveNames() const override;
  bool IgnoreFileGroup() const override;
  std::string ServerCollation() const override;
  std::unique_ptr<TMSSQLParser> NewChildParser() const override;

  bool ParseDialectStatement(TDbObj* aObj) override;
  bool ParseDialectProcedure(const std::string& aName, TDbObj* aObj) override;
  bool ParseDialectCreate() override;
  bool ParseDialectFactor(TDbObj* aObj) override;
  bool ParseRoutineClauses(TPrcData& aRoutine) override;
  void CompleteReferences(TCtrData& aKey) override;
  void CheckConstraintSysName(TCtrData& aConstraint) override;
  void ParseColumnDefault(TFldData& aColumn, bool aRegister) override;
  void ParseAlterTableOther(const TTableRef& aTable) override;
  void ParseDataType(TFldData& aColumn, bool aRegister, bool aAllowComputed) override;
  std::string ReadDefaultExpr() override;

 private:
  // The first primary and unique key of each table, in list order.
  TListLookup table_keys_{&TableKeyLookupKey, TListLookup::TKeeps::First};
  void ParseDisk();
  void ParseCreateRole();
  void ParseAddLogin(TDbObj* aObj);
  void ParseAddUser(TDbObj* aObj);
  void ParseRoleGrant(bool aBody);
  // JAVA.LANG.class [(precision [, scale])]
  void ReadJavaType(TFldData& aColumn);
  // The message functions: the function's word is current.
  void ParseMsgFunction(TDbObj* aObj);
  // MESSAGE HEADER | PROPERTY expression.
  void ParseMessageClause(TDbObj* aObj);
  void AddRole(std::unique_ptr<TRolData> aRole);
};

}  // namespace qln
