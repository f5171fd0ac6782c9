/*
 * Writes the CREATE and DROP PUBLICATION statements and, before a publication is created, has the
 * tables and columns it uses created. AddArticle files the articles in a sorted map and Def walks
 * that map, so the statement lists tables in key order, whatever order they were added in. Each
 * article renders its own line, quoting names through its owner.
 */
#include "core/model/publication.h"

#include <utility>

#include "core/model/field.h"
#include "rtl/text.h"

namespace qln {

TPblArtData::TPblArtData(TPblData* aOwner) : owner_(aOwner) {}

TPblArtData::~TPblArtData() = default;

std::string TPblArtData::Def() const {
  auto quote = [this](std::string_view name) {
    return owner_ != nullptr ? owner_->QuoteIdent(name) : std::string(name);
  };
  std::string s = "    TABLE " + quote(OwnUser) + "." + quote(TblName);
  if (!Flds.empty()) {
    std::string cols;
    for (const TArticleFld& f : Flds) cols += (cols.empty() ? "" : ", ") + quote(f.Name);
    s += "(" + cols + ")";
  }
  return s;
}

bool TPblData::TKeyLess::operator()(const std::string& a, const std::string& b) const {
  return CompareTextAscii(a, b) < 0;
}

TPblData::TPblData(TCustomObjs* aObjs) : TDbObj(aObjs) {
  ObjType = TDbObject::dboPublication;
}

TPblData::~TPblData() = default;

TPblArtData* TPblData::AddArticle(std::string_view key, std::unique_ptr<TPblArtData> article) {
  if (article == nullptr) return nullptr;
  // try_emplace takes the pointer only for a new key: with "Orders" held, "ORDERS" leaves article
  // unmoved, and it is freed on return.
  auto [it, added] = articles_.try_emplace(std::string(key), std::move(article));
  return added ? it->second.get() : nullptr;
}

std::string TPblData::Def() const {
  std::string s =
      "CREATE PUBLICATION " + QuoteIdent(OwnUser()) + "." + QuoteIdent(ObjName()) + " (" + std::string(kCrLf);
  std::size_t n = 0;
  for (const auto& [key, article] : articles_) {
    s += article->Def();
    // With two articles the comma follows the first (n is 1), not the second (n is 2).
    if (++n < articles_.size()) s += ", ";
    s += kCrLf;
  }
  return s + ")";
}

std::string TPblData::DropDef() const {
  return "DROP PUBLICATION " + QuoteIdent(OwnUser()) + "." + QuoteIdent(ObjName());
}

void TPblData::DoBeforeCreate() {
  TDbObj::DoBeforeCreate();
  // Creating a used object adds statements, never links: by index is safe.
  for (std::size_t i = 0; i < UseOf().size(); ++i) {
    TDbObj* used = UseOf()[i]->Obj;
    if (used == nullptr || used->ObjCreated()) continue;
    if (used->HomeList() == TModelList::mlTbl || used->IsFieldObj()) used->CreateDependDef();
  }
}

}  // namespace qln
