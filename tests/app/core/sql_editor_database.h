// The SQL editor's Firebird test database: a file made through the embedded
// engine with the default character set WIN1251 and a table T of 20,000 rows
// (ID, S), so that a connect must take the database's character set and a
// SELECT fetches more than a screenful many times over.
#pragma once

#include <string>

#include "access/drivers/fb_session.h"

namespace qln::test {

inline constexpr int kSqlEditorRows = 20000;

inline void BuildSqlEditorDatabase(const std::string& file) {
  FbSession::CreateDatabase("create database '" + file + "' user 'SYSDBA' default character set WIN1251", 3);
  FbAttachParams p;
  p.Database = file;
  p.UserName = "SYSDBA";
  auto fb = FbSession::Attach(p);
  TResultSet rs;
  fb->Execute("create table T (ID integer not null primary key, S varchar(20))", {}, rs);
  fb->Commit();
  fb->Execute("execute block as declare i int = 1; begin while (i <= " + std::to_string(kSqlEditorRows) +
                  ") do begin insert into T values (:i, 'row ' || :i); i = i + 1; end end",
              {}, rs);
  fb->Commit();
  fb->Close();
}

}  // namespace qln::test
