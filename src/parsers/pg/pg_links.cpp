// What the PostgreSQL parser completes once all input of a run is read, and the
// dependency links of the PostgreSQL kinds.
#include <cctype>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/extract/custom_extract.h"
#include "core/model/constraint.h"
#include "core/model/conversion.h"
#include "core/model/domain.h"
#include "core/model/field.h"
#include "core/model/generator.h"
#include "core/model/objs.h"
#include "core/model/operator.h"
#include "core/model/structural_links.h"
#include "core/model/table.h"
#include "core/vocabulary/dialect_text.h"
#include "parsers/pg/pg_expression_form.h"
#include "parsers/pg/pg_sql_parser.h"
#include "rtl/text.h"

namespace qln {

namespace {

using enum TDBFieldType;

// The sequence a default takes its values from, as written in the literal of
// nextval('schema.s'::regclass); empty for any other default.
std::string NextvalSequence(std::string_view def) {
  std::string_view d = def;
  if (StartsWithText(d, "pg_catalog.")) d.remove_prefix(11);
  if (!StartsWithText(d, "nextval('") || !d.ends_with(")")) return {};
  d.remove_prefix(9);
  d.remove_suffix(1);
  std::string literal;
  std::size_t i = 0;
  for (; i < d.size(); ++i) {
    if (d[i] == '\'') {
      if (i + 1 < d.size() && d[i + 1] == '\'') {
        literal += '\'';
        ++i;
        continue;
      }
      break;
    }
    literal += d[i];
  }
  if (i >= d.size()) return {};
  const std::string_view rest = d.substr(i + 1);
  if (!rest.empty() && !SameTextAscii(rest, "::regclass") && !SameTextAscii(rest, "::text")) return {};
  return literal;
}

}  // namespace

void TPGSQLParser::StartRun() {
  ResetSearchPath();
  pending_warnings_.clear();
  derived_view_fields_.clear();
}

void TPGSQLParser::Link_Depend() {
  if (Objs != nullptr) {
    NormalizeTexts();
    AbsorbSerialSequences();
    CompleteForeignKeys();
    GivePendingWarnings();
    // Keys read before the completions above carry their old definition.
    Objs->CompleteKeys();
  }
  // The structure is linked there: what is left are the uses by name.
  TCustomSQLParser::Link_Depend();
  LinkNamedUses();
}

std::vector<TDbObj*> TPGSQLParser::CallUses(std::string_view aText) const {
  std::vector<TDbObj*> out;
  if (Objs == nullptr) return out;
  for (const TPGCall& call : PGCallsIn(aText)) {
    TPGName n;
    n.Name = call.Name.back();
    if (call.Name.size() >= 2) n.Schema = call.Name[call.Name.size() - 2];
    const bool catalogue = !n.Qualified() || n.Schema == "pg_catalog";
    if (catalogue && call.FirstIsText && (n.Name == "nextval" || n.Name == "currval" || n.Name == "setval")) {
      // The sequence is named by a text: 'name', 'schema.name', '"Name"'.
      const std::vector<std::string> parts = SplitNames(call.FirstText, '.', true);
      TPGName seq;
      if (!parts.empty()) seq.Name = parts.back();
      if (parts.size() == 2) seq.Schema = parts.front();
      if (TDbObj* used = Resolve(Objs->Gnr, seq)) out.push_back(used);
      continue;
    }
    // Every function of the name in the first schema of the path that has
    // one: the arguments' types are not known here.
    for (const std::string& schema : LookupSchemas(n)) {
      const std::vector<TDbObj*>& named = functions_by_name_.Find(Objs->Prc, LookupKey(schema, n.Name));
      out.insert(out.end(), named.begin(), named.end());
      if (!named.empty()) break;
    }
  }
  return out;
}

void TPGSQLParser::LinkUsesByNameOnce() {
  if (Objs == nullptr || by_name_links_fresh_) return;
  // Of the structure's links only an operator class's lead from a function
  // or an operator; the rest (keys and indexes on tables and columns) are
  // made once the read ends.
  LinkOperatorClasses(*Objs);
  LinkNamedUses();
  by_name_links_fresh_ = true;
}

void TPGSQLParser::LinkNamedUses() {
  if (Objs == nullptr) return;
  // A type uses its support functions, a conversion its function, an
  // operator the functions that implement and estimate it.
  for (TDbObj* obj : Objs->Dmn) {
    auto* type = static_cast<TDmnData*>(obj);
    if (!type->PGOptions.PGType) continue;
    for (const std::string* fn : {&type->PGOptions.Input, &type->PGOptions.Output, &type->PGOptions.Receive,
                                  &type->PGOptions.Send, &type->PGOptions.Analyze})
      LinkNamedFunctions(type, *fn);
  }
  for (TDbObj* obj : Objs->Cnv) LinkNamedFunctions(obj, static_cast<TCnvData*>(obj)->ConvFunc);
  for (TDbObj* obj : Objs->Opr) {
    auto* op = static_cast<TOprData*>(obj);
    for (const std::string* fn :
         {&op->Proc, &op->Restrict, &op->Join, &op->Sort1, &op->Sort2, &op->LtCmp, &op->GtCmp})
      LinkNamedFunctions(op, *fn);
  }
  // A column or domain uses the sequences and functions its default calls:
  // they are created before it and dropped after it.
  for (TDbObj* obj : Objs->Tbl)
    for (const auto& fld : static_cast<TTblData*>(obj)->Flds)
      if (!fld->FDefValue.empty())
        for (TDbObj* used : CallUses(fld->FDefValue)) AddDepend(fld.get(), used);
  for (TDbObj* obj : Objs->Dmn) {
    auto* domain = static_cast<TDmnData*>(obj);
    if (domain->PGOptions.PGType) continue;
    for (TDbObj* used : CallUses(domain->fData->FDefValue)) AddDepend(domain, used);
  }
}

void TPGSQLParser::LinkNamedFunctions(TDbObj* aObj, std::string_view aName) {
  if (aName.empty()) return;
  // By name alone, whatever the schema and the parameters.
  for (TDbObj* fn : Objs->Prc)
    if (fn->ObjName() == aName) AddDepend(aObj, fn);
}

void TPGSQLParser::AbsorbSerialSequences() {
  // A column of type integer or bigint that defaults to nextval of the
  // sequence it owns is a serial column; the sequence is part of it, as the
  // catalogue reader sees it. pg_dump writes such a column as integer, the
  // sequence, OWNED BY and the default, in any order.
  // The sequences leave the list together at the end: one at a time, a
  // dump with a serial column a table moved the list's rest each time.
  std::unordered_map<const TDbObj*, TFldData*> absorbed_by;  // nil: the sequence goes
  std::vector<TGnrData*> sequences;
  for (TDbObj* obj : Objs->Gnr) sequences.push_back(static_cast<TGnrData*>(obj));
  for (TGnrData* seq : sequences) {
    const std::vector<std::string> owner = SplitNames(seq->OwnedBy, '.', false);
    if (owner.size() < 2 || owner.size() > 3) continue;
    const std::string schema = owner.size() == 3 ? owner[0] : seq->Schema();
    const std::string& table_name = owner[owner.size() - 2];
    const std::string& column = owner.back();
    // A sequence of a column whose table the reader leaves out goes with it.
    if (Extractor() != nullptr && !Extractor()->DoAcceptObj(table_name, TDbObject::dboTable)) {
      absorbed_by[seq] = nullptr;
      continue;
    }
    auto* table = dynamic_cast<TTblData*>(Objs->GetTable(JoinSchemaName(schema, table_name)));
    TFldData* fld = table != nullptr ? table->FindFld(column) : nullptr;
    if (fld == nullptr || (fld->FieldType != iftInteger && fld->FieldType != iftBigInt)) continue;
    const std::vector<std::string> used = SplitNames(NextvalSequence(fld->FDefValue), '.', true);
    if (used.empty() || used.back() != seq->ObjName()) continue;
    if (used.size() == 2 && used.front() != seq->Schema()) continue;
    fld->FieldType = fld->FieldType == iftInteger ? iftSerial : iftBigSerial;
    fld->FDefValue.clear();
    Objs->RemoveDepend(seq);
    absorbed_by[seq] = fld;
  }
  if (absorbed_by.empty()) return;
  std::unordered_set<const TDbObj*> leaving;
  for (const auto& [seq, fld] : absorbed_by) leaving.insert(seq);
  for (std::unique_ptr<TDbObj>& seq : Objs->Gnr.Extract(leaving))
    if (TFldData* fld = absorbed_by[seq.get()]) fld->SeqData.reset(static_cast<TGnrData*>(seq.release()));
}

void TPGSQLParser::CompleteForeignKeys() {
  // REFERENCES t without columns references t's primary key; the catalogue
  // names those columns, so the key names them too once the key is known.
  // Each table's primary key (the first in list order), made once: a script
  // of thousands of such references walked every key for each.
  TListLookup primary_keys(
      [](const TDbObj& obj) {
        const auto& key = static_cast<const TCtrData&>(obj);
        return key.ctType() == TConstraintType::ctPKey ? LookupKey(key.Schema(), key.TblName())
                                                       : std::string();
      },
      TListLookup::TKeeps::First);
  for (TDbObj* obj : Objs->Ctr) {
    auto* fk = static_cast<TCtrData*>(obj);
    if (fk->ctType() != TConstraintType::ctFKey || !fk->RefFlds.Empty()) continue;
    const std::string& ref_schema = fk->RefSchema().empty() ? fk->Schema() : fk->RefSchema();
    if (const auto* pk = static_cast<const TCtrData*>(
            primary_keys.Find(Objs->Ctr, LookupKey(ref_schema, fk->RefTblName()))))
      for (const TKeyColumn& c : pk->Flds) fk->RefFlds.Add(c.Name);
  }
}

void TPGSQLParser::GivePendingWarnings() {
  for (const TPendingWarning& w : pending_warnings_)
    if (Objs->Gnr.Find(w.SequenceKey) != nullptr)
      MsgManager().AddScriptMsg(w.Text, w.FileName, w.Col, w.Line, TMsgType::mt_Wrn);
  pending_warnings_.clear();
}

}  // namespace qln
