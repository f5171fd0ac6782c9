// Scripts are untrusted input: a script cut off anywhere, or with bytes
// changed, is read to its end without crash or hang, and every message names
// a line of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "parsers/pg/pg_parse.h"

namespace qln {
namespace {

// Something of every construct the scanner and the statement readers know.
constexpr std::string_view kScript =
    "SET standard_conforming_strings = on;\n"
    "SELECT pg_catalog.set_config('search_path', '', false);\n"
    "\\connect app\n"
    "CREATE SCHEMA \"App\";\n"
    "CREATE DOMAIN \"App\".pos AS integer DEFAULT 5 CONSTRAINT pos_check CHECK ((VALUE > 0));\n"
    "CREATE TABLE \"App\".t (\n"
    "    id integer NOT NULL,\n"
    "    b bigint GENERATED ALWAYS AS IDENTITY (START WITH 1 INCREMENT BY 2 CACHE 1),\n"
    "    c text DEFAULT E'it\\'s'::text COLLATE pg_catalog.\"C\",\n"
    "    d numeric(10,2) GENERATED ALWAYS AS ((id * 2)) STORED,\n"
    "    e timestamp(3) with time zone DEFAULT now(),\n"
    "    f int4[3][4],\n"
    "    CONSTRAINT t_d_check CHECK ((d >= (0)::numeric))\n"
    ") PARTITION BY RANGE (id);\n"
    "CREATE SEQUENCE \"App\".t_id_seq AS integer START WITH 1 INCREMENT BY 1 NO MINVALUE NO MAXVALUE CACHE "
    "1;\n"
    "ALTER SEQUENCE \"App\".t_id_seq OWNED BY \"App\".t.id;\n"
    "ALTER TABLE ONLY \"App\".t ALTER COLUMN id SET DEFAULT nextval('\"App\".t_id_seq'::regclass);\n"
    "ALTER TABLE ONLY \"App\".t ADD CONSTRAINT t_pkey PRIMARY KEY (id);\n"
    "CREATE TABLE public.u (t_id integer REFERENCES \"App\".t (id) ON DELETE SET NULL, "
    "x text /* a /* nested */ comment */);\n"
    "CREATE UNIQUE INDEX u_x ON public.u USING btree (x DESC NULLS LAST) WHERE (x <> ''::text);\n"
    "CREATE VIEW public.v AS\n SELECT u.t_id,\n    $$a$$ || $fn$b$$c$fn$ AS s\n   FROM public.u;\n"
    "CREATE FUNCTION public.f(integer) RETURNS integer LANGUAGE sql AS $_$select $1 + 1$_$;\n"
    "COMMENT ON COLUMN \"App\".t.c IS 'the c';\n"
    "COPY public.u (t_id, x) FROM stdin;\n1\tone\n\\N\ttwo\n\\.\n"
    "GRANT ALL ON SCHEMA \"App\" TO PUBLIC;\n"
    "ALTER TABLE public.u RENAME COLUMN x TO \"Y\";\n"
    "ALTER TABLE IF EXISTS public.u RENAME TO w;\n"
    "ALTER VIEW public.v RENAME COLUMN s TO s2;\n"
    "ALTER TABLE public.v RENAME TO v2;\n"
    "ALTER SEQUENCE \"App\".t_id_seq RENAME TO t_key_seq;\n"
    "ALTER DOMAIN \"App\".pos RENAME TO positive;\n"
    "ALTER FUNCTION public.f(integer) RENAME TO g;\n"
    "ALTER TABLE \"App\".t SET SCHEMA public;\n"
    "ALTER VIEW public.v2 SET SCHEMA \"App\";\n"
    "ALTER SEQUENCE \"App\".t_key_seq SET SCHEMA public;\n"
    "CREATE TABLE public.last (a integer);\n";

// Reading ended, and every message names a line of the script (or, for what
// is missing at its end, the end of the text after its last line).
void ExpectMessagesOnItsLines(const test::TPGParse& p, std::string_view script) {
  const int lines = static_cast<int>(test::ScriptLines(script).size()) + 1;
  for (const TMsgData& m : p.Parser.MsgManager().Messages()) {
    EXPECT_GE(m.PosY, 1) << m.Msg;
    EXPECT_LE(m.PosY, lines) << m.Msg;
  }
}

TEST(PGBrokenScriptTest, AScriptCutOffAnywhereIsReadToItsEnd) {
  {
    test::TPGParse whole(kScript);
    ASSERT_NE(whole.Table("public.last"), nullptr);
  }
  for (std::size_t n = 1; n < kScript.size(); ++n) {
    SCOPED_TRACE("cut after " + std::to_string(n) + " bytes");
    const std::string_view cut = kScript.substr(0, n);
    ExpectMessagesOnItsLines(test::TPGParse(cut), cut);
  }
}

// Quotes, dollars, parentheses, comment marks, terminators and bytes that are
// no UTF-8, put where the words were.
TEST(PGBrokenScriptTest, ChangedBytesAreReadToTheEnd) {
  constexpr std::string_view kTricky("$'\"();/*-\\\nE\0\xC3\xFF[]:.,", 20);
  std::mt19937 random(20240601);
  for (int round = 0; round < 400; ++round) {
    std::string script(kScript);
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      const std::size_t at = random() % script.size();
      script[at] = kTricky[random() % kTricky.size()];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    test::TPGParse p(script);
    ExpectMessagesOnItsLines(p, script);
  }
}

}  // namespace
}  // namespace qln
