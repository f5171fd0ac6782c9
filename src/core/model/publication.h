// A publication of SQL Anywhere: the tables (and of each, the columns) a
// replication publishes, as articles.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/db_object.h"
#include "rtl/object.h"

namespace qln {

class TPblData;

// One published table. Not a model object: it lives and dies with its publication.
class TPblArtData : public TObject {
 public:
  explicit TPblArtData(TPblData* aOwner);
  ~TPblArtData() override;
  TPblArtData(const TPblArtData&) = delete;
  TPblArtData& operator=(const TPblArtData&) = delete;

  std::string_view ClassName() const override { return "TPblArtData"; }

  // "    TABLE owner.table", with the published columns in parentheses.
  std::string Def() const;

  // A published column: its name and, when the reader resolved it, the column.
  struct TArticleFld {
    std::string Name;
    std::unique_ptr<TFldData> Fld;  // owned; may be nil
  };
  std::vector<TArticleFld> Flds;
  TPblData* Owner() const { return owner_; }  // not owned
  std::string TblName;
  std::string OwnUser;
  std::string WhereClause;  // carried, not written
  std::string SubscribeBy;  // carried, not written

 private:
  TPblData* owner_;  // not owned: the publication that holds the article
};

class TPblData : public TDbObj {
 public:
  explicit TPblData(TCustomObjs* aObjs);
  ~TPblData() override;

  std::string_view ClassName() const override { return "TPblData"; }
  TModelList HomeList() const override { return TModelList::mlPbl; }

  // The articles under their keys, sorted case-insensitively; owned. Adding a
  // key held already keeps the first article (the answer is then nil).
  TPblArtData* AddArticle(std::string_view key, std::unique_ptr<TPblArtData> article);
  struct TKeyLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  const std::map<std::string, std::unique_ptr<TPblArtData>, TKeyLess>& Articles() const { return articles_; }

  std::string Def() const override;
  std::string DropDef() const override;
  // The base walk, then every table or column the publication names that does
  // not exist yet, handled or not.
  void DoBeforeCreate() override;

 private:
  std::map<std::string, std::unique_ptr<TPblArtData>, TKeyLess> articles_;
};

}  // namespace qln
