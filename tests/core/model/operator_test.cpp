// PostgreSQL operators and operator classes: keys, texts and the links of a
// class to what it names.
#include "core/model/operator.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/model/model_builder.h"
#include "core/model/operator_class.h"
#include "core/model/procedure.h"
#include "core/model/structural_links.h"

namespace qln::test {
namespace {

// Files an operator in schema public and gives its ownership to the model; the reference stays
// usable because the model keeps the object. The operand types go in before Add, since they are
// part of the key the operator is filed under. An empty operand type means the operator has no
// operand on that side, and texts and keys then show NONE.
TOprData& Operator(TModelBuilder& m, std::string_view name, std::string_view left, std::string_view right) {
  auto o = std::make_unique<TOprData>(&m.Objs());
  o->SetObjName(name);
  o->SetSchema("public");
  o->LeftArg = left;
  o->RightArg = right;
  o->Proc = "int4lt";
  return m.Add(std::move(o));
}

// Files a class that has no operators, functions or storage yet. Tests add those through the
// returned reference, and may replace the btree and integer set here, because Def is only asked
// for afterwards.
TOpcData& OperatorClass(TModelBuilder& m, std::string_view name) {
  auto c = std::make_unique<TOpcData>(&m.Objs());
  c->SetObjName(name);
  c->SetSchema("public");
  c->ForType = "integer";
  c->IdxMethod = "btree";
  return m.Add(std::move(c));
}

TEST(OperatorTest, OperandTypesArePartOfTheKey) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  TOprData& prefix = Operator(m, "~~~", "", "integer");
  EXPECT_EQ(prefix.ObjKeyDef(), "public.~~~ (NONE, integer)");
  EXPECT_EQ(prefix.Caption(), "public.~~~ (NONE, integer)");
  // The drop text puts no space before the parenthesis while the key has one, so neither can be
  // built by simply reusing the other.
  EXPECT_EQ(prefix.DropDef(), "DROP OPERATOR public.~~~(NONE, integer)");
  TOprData& postfix = Operator(m, "~~~", "integer", "");
  EXPECT_EQ(postfix.ObjKeyDef(), "public.~~~ (integer, NONE)");
  // Both are filed: one name, two operators.
  EXPECT_EQ(m.Objs().Opr.Count(), 2);
  // The lookup takes the whole key, operand types included. The name alone would not tell the
  // prefix operator from the postfix one.
  EXPECT_EQ(m.Objs().GetOperator("public.~~~ (NONE, integer)"), &prefix);
}

TEST(OperatorTest, WritesItsOptionsInOrder) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  TOprData& o = Operator(m, "<<<", "integer", "integer");
  o.SetSchema("Sales");
  // Proc holds schema and name in one string. Each part is quoted by itself, giving
  // "Sales"."LessThan" and not one quoted name with a dot in it.
  o.Proc = "Sales.LessThan";
  o.Commutator = ">>>";
  o.Negator = ">>=";
  o.Restrict = "scalarltsel";
  o.Join = "scalarltjoinsel";
  // HASHES and MERGES are written as bare words without a value. MERGES comes last here, so no
  // comma follows it.
  o.Hashes = true;
  o.Merges = true;
  EXPECT_EQ(o.Def(),
            "CREATE OPERATOR \"Sales\".<<<(\r\nPROCEDURE = \"Sales\".\"LessThan\",\r\nLEFTARG = integer,\r\n"
            "RIGHTARG = integer,\r\nCOMMUTATOR = >>>,\r\nNEGATOR = >>=,\r\nRESTRICT = scalarltsel,\r\n"
            "JOIN = scalarltjoinsel,\r\nHASHES,\r\nMERGES)");
  // An operator with the other group of options. Those left empty, such as the commutator and the
  // negator, leave no line in the text at all.
  TOprData& old = Operator(m, "<^", "point", "point");
  old.Sort1 = "<";
  old.Sort2 = "<";
  old.LtCmp = "<";
  old.GtCmp = ">";
  EXPECT_EQ(old.Def(),
            "CREATE OPERATOR public.<^(\r\nPROCEDURE = int4lt,\r\nLEFTARG = point,\r\nRIGHTARG = point,\r\n"
            "SORT1 = <,\r\nSORT2 = <,\r\nLTCMP = <,\r\nGTCMP = >)");
}

// A script may run under any search path: the function the model holds is
// named with its schema; a built-in one stays as written.
TEST(OperatorTest, AFunctionOfTheModelIsNamedWithItsSchema) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  auto fn = std::make_unique<TPrcData>(&m.Objs());
  fn->SetObjName("int_lt");
  fn->SetSchema("app");
  fn->Func = true;
  TPrcData& int_lt = m.Add(std::move(fn));
  TOprData& own = Operator(m, "<<<", "integer", "integer");
  own.SetSchema("app");
  own.Proc = "int_lt";
  // The link is made by hand here, without LinkStructure. Proc itself stays int_lt without a
  // schema; the prefix app. appears only in the text.
  m.Objs().LinkDepend(&own, &int_lt);
  // The comma in the searched text marks the end of the value, so a longer function name beginning
  // with int_lt would not pass.
  EXPECT_NE(own.Def().find("PROCEDURE = app.int_lt,"), std::string::npos) << own.Def();
  TOprData& builtin = Operator(m, ">>>", "integer", "integer");
  EXPECT_NE(builtin.Def().find("PROCEDURE = int4lt,"), std::string::npos) << builtin.Def();
}

TEST(OperatorTest, NamesAreQuotedByTheirPartsUnlessWrittenAsSQL) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  TOprData& o = Operator(m, "<<<", "integer", "integer");
  EXPECT_EQ(PGQuoteNameText(o, "int4lt"), "int4lt");
  EXPECT_EQ(PGQuoteNameText(o, "MyFunc"), "\"MyFunc\"");
  EXPECT_EQ(PGQuoteNameText(o, "s.MyFunc"), "s.\"MyFunc\"");
  // A space, parentheses or square brackets show that the text is a type expression and not a
  // plain name. Quoting it whole would turn character varying into the name of some unknown type.
  EXPECT_EQ(PGQuoteNameText(o, "character varying"), "character varying");
  EXPECT_EQ(PGQuoteNameText(o, "numeric(10,2)"), "numeric(10,2)");
  EXPECT_EQ(PGQuoteNameText(o, "integer[]"), "integer[]");
  // The part that already has its quotes does not get a second pair, and the lower-case part after
  // the dot stays bare.
  EXPECT_EQ(PGQuoteNameText(o, "\"Odd\".f"), "\"Odd\".f");
}

TEST(OperatorTest, ClassOfTwoOperatorsEndsWithTheSecond) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  TOpcData& c = OperatorClass(m, "c1");
  c.AddOperator(1, "<<<", "integer", "integer");
  // The numbers are written as given, so the gap between 1 and 3 stays. Without operand types the
  // operator is written without parentheses, not with NONE twice.
  c.AddOperator(3, "===");
  EXPECT_EQ(c.Def(),
            "CREATE OPERATOR CLASS public.c1 FOR TYPE integer USING btree AS\r\n"
            "OPERATOR 1 <<< (integer, integer),\r\n"
            "OPERATOR 3 ===");
  // The key joins name and index method and leaves the schema out, while the create and drop texts
  // do name the schema.
  EXPECT_EQ(c.ObjKeyDef(), "c1(btree)");
  EXPECT_EQ(c.Caption(), "c1(btree)");
  EXPECT_EQ(c.DropDef(), "DROP OPERATOR CLASS public.c1 USING btree");
}

TEST(OperatorTest, ClassWithFunctionsAndStorage) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  TOpcData& c = OperatorClass(m, "Points");
  c.DefOpClass = true;
  c.ForType = "character varying";
  c.IdxMethod = "gist";
  // One operand given and one empty still produces the parentheses, with NONE for the empty side.
  // Compare a class operator with neither operand, which gets none.
  TOpcOprData& op = c.AddOperator(1, "<<", "", "box");
  c.AddFunction(1, "Consistent", {"internal", "box", "integer"});
  TOpcFncData& fn = c.AddFunction(2, "g_union", {"bytea"});
  // STORAGE follows the operators and functions as the last entry, so the comma moves to the line
  // of the second function.
  c.Storage = "box";
  EXPECT_EQ(c.Def(),
            "CREATE OPERATOR CLASS public.\"Points\" DEFAULT FOR TYPE character varying USING gist AS\r\n"
            "OPERATOR 1 << (NONE, box),\r\n"
            "FUNCTION 1 \"Consistent\"(internal, box, integer),\r\n"
            "FUNCTION 2 g_union(bytea),\r\n"
            "STORAGE box");
  // The keys of the entries carry the schema public, although the class text names the same
  // operator and function without it.
  EXPECT_EQ(op.ObjKeyDef(), "public.<< (NONE, box)");
  EXPECT_EQ(fn.ObjKeyDef(), "public.g_union(bytea)");
  EXPECT_EQ(c.DropDef(), "DROP OPERATOR CLASS public.\"Points\" USING gist");
}

TEST(OperatorTest, ClassIsLinkedToTheOperatorsItNames) {
  TModelBuilder m(TDatabaseType::dbPostgreSQL);
  TOprData& lt = Operator(m, "<<<", "integer", "integer");
  TOprData& eq = Operator(m, "===", "integer", "integer");
  // Same name as the first operator but other operand types. The class must not be linked to it,
  // which the count of two links below proves.
  Operator(m, "<<<", "bigint", "bigint");
  TOpcData& c = OperatorClass(m, "c1");
  c.AddOperator(1, "<<<", "integer", "integer");
  c.AddOperator(3, "===");                        // no operand types: the class's own type
  c.AddOperator(5, ">>>", "integer", "integer");  // not in the model
  LinkStructure(m.Objs());
  // An assertion that ends the test on failure, because the next lines index into the list. The
  // third operator the class names has no object here and so leaves no link.
  ASSERT_EQ(c.UseOf().size(), 2u);
  EXPECT_EQ(c.UseOf()[0]->Obj, &lt);
  EXPECT_EQ(c.UseOf()[1]->Obj, &eq);
  ASSERT_EQ(lt.UseIn().size(), 1u);
  // Each link can be read from both ends: the class lists the operator it uses, and the operator
  // lists the class that uses it.
  EXPECT_EQ(lt.UseIn()[0]->Obj, &c);
  // Made again, nothing doubles.
  LinkStructure(m.Objs());
  EXPECT_EQ(c.UseOf().size(), 2u);
}

}  // namespace
}  // namespace qln::test
