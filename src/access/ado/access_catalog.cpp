// The catalogue of an MS Access file through libmdb, the library under the
// MDBTools ODBC driver. The driver itself cannot stand in for ADOX: it gives
// no column sizes, no indexes and no keys, lists neither linked tables nor
// queries, and calls Memo VARCHAR and Currency DECIMAL.
// glib first: mdbtools.h includes it inside its extern "C" block, where
// glib's C++ templates do not compile.
#include <glib.h>
#include <mdbtools.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "access/ado/access_query_text.h"
#include "access/ado/adox_catalog.h"
#include "access/drivers/client_library.h"
#include "access/connection/data_set.h"

namespace qln {

namespace {

// libmdb's functions, bound when the first Access file is opened: a program
// that never reads one does not load the library.
#define QLN_MDB_FUNCTIONS(F) \
  F(mdb_bind_column_by_name) F(mdb_close) F(mdb_fetch_row) F(mdb_free_tabledef) F(mdb_is_system_table) \
  F(mdb_open) F(mdb_read_catalog) F(mdb_read_columns) F(mdb_read_indices) F(mdb_read_table) \
  F(mdb_read_table_by_name) F(mdb_rewind_table) F(mdb_set_bind_size)
struct TMdbLibrary {
  QLN_MDB_FUNCTIONS(QLN_CLIENT_FUNCTION)
  explicit TMdbLibrary(TClientLibrary& library) { QLN_MDB_FUNCTIONS(QLN_CLIENT_BIND) }
};

const TMdbLibrary& Mdb() {
  static TClientLibrary library("MS Access (libmdb)", {"libmdb.so.3", "libmdb.so"});
  static const TMdbLibrary functions(library);
  return functions;
}


// The object types of the file's object table (MSysObjects.Type).
constexpr int kQueryType = MDB_QUERY;
// A query's flags in the object table: 0 for a select.
constexpr long kSelectQueryFlags = 0;
// What libmdb calls a foreign key's reference entry among a table's indexes.
constexpr int kPrimaryKeyIndex = 1;
constexpr int kForeignKeyReference = 2;
// Room for one bound value: a query's expression may be long.
constexpr std::size_t kBindSize = 64 * 1024;

std::string FileError(const std::string& file, std::string_view what) {
  return "MS Access database \"" + file + "\": " + std::string(what);
}

// A table's rows through bound columns, read once from start to end.
class TRowReader {
 public:
  TRowReader(MdbHandle* mdb, const char* table, std::initializer_list<const char*> columns) {
    std::string name = table;
    def_ = Mdb().mdb_read_table_by_name(mdb, name.data(), MDB_TABLE);
    if (def_ == nullptr) return;
    Mdb().mdb_read_columns(def_);
    Mdb().mdb_rewind_table(def_);
    values_.resize(columns.size());
    lengths_.resize(columns.size());
    std::size_t i = 0;
    for (const char* c : columns) {
      values_[i].assign(kBindSize, '\0');
      std::string column = c;
      // A column the file lacks stays empty.
      Mdb().mdb_bind_column_by_name(def_, column.data(), values_[i].data(), &lengths_[i]);
      ++i;
    }
  }
  ~TRowReader() {
    if (def_ != nullptr) Mdb().mdb_free_tabledef(def_);
  }
  TRowReader(const TRowReader&) = delete;
  TRowReader& operator=(const TRowReader&) = delete;

  bool Next() { return def_ != nullptr && Mdb().mdb_fetch_row(def_); }
  std::string Text(std::size_t i) const {
    return std::string(values_[i].c_str(), std::min<std::size_t>(std::max(lengths_[i], 0), kBindSize - 1));
  }
  long Number(std::size_t i) const { return std::strtol(values_[i].c_str(), nullptr, 10); }

 private:
  MdbTableDef* def_ = nullptr;  // owned
  std::vector<std::string> values_;
  std::vector<int> lengths_;
};

class TAccessAdoxCatalog final : public TAdoxCatalog {
 public:
  explicit TAccessAdoxCatalog(const std::string& aFileName) : file_(aFileName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(aFileName, ec))
      throw EDatabaseError(FileError(aFileName, "the file does not exist."));
    mdb_ = Mdb().mdb_open(aFileName.c_str(), MDB_NOFLAGS);
    if (mdb_ == nullptr)
      throw EDatabaseError(FileError(aFileName, "the file cannot be read or is no MS Access database."));
    Mdb().mdb_set_bind_size(mdb_, kBindSize);
    if (Mdb().mdb_read_catalog(mdb_, MDB_ANY) == nullptr) {
      Mdb().mdb_close(mdb_);
      throw EDatabaseError(FileError(aFileName, "the file is damaged: its object table cannot be read."));
    }
  }
  ~TAccessAdoxCatalog() override { Mdb().mdb_close(mdb_); }
  TAccessAdoxCatalog(const TAccessAdoxCatalog&) = delete;
  TAccessAdoxCatalog& operator=(const TAccessAdoxCatalog&) = delete;

  std::vector<TAdoxTable> Tables() override {
    std::vector<TAdoxTable> tables;
    for (guint i = 0; i < mdb_->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      const std::string name = entry->object_name;
      if (entry->object_type == MDB_TABLE)
        tables.push_back({name, IsSystemTable(entry) ? "SYSTEM TABLE" : "TABLE", {}});
      else if (entry->object_type == MDB_LINKED_TABLE)
        tables.push_back({name, "LINK", {}});
    }
    for (const TAdoxView& v : Views()) tables.push_back({v.Name, "VIEW", {}});
    return tables;
  }

  std::vector<TAdoxColumn> Columns(const TAdoxTable& aTable) override {
    std::vector<TAdoxColumn> columns;
    TTableDef table(*this, aTable.Name);
    for (guint i = 0; i < table->num_cols; ++i) {
      const auto* col = static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, i));
      TAdoxColumn& c = columns.emplace_back();
      c.Name = col->name;
      SetType(*col, c);
    }
    return columns;
  }

  std::vector<TAdoxIndex> Indexes(const TAdoxTable& aTable) override {
    std::vector<TAdoxIndex> indexes;
    TTableDef table(*this, aTable.Name);
    // libmdb 1.0 answers null whatever it read: its list is what counts.
    Mdb().mdb_read_indices(table.get());
    if (table->indices == nullptr) return indexes;
    for (guint i = 0; i < table->num_idxs; ++i) {
      const auto* idx = static_cast<const MdbIndex*>(g_ptr_array_index(table->indices, i));
      if (idx->index_type == kForeignKeyReference) continue;
      TAdoxIndex& index = indexes.emplace_back();
      index.Name = idx->name;
      index.PrimaryKey = idx->index_type == kPrimaryKeyIndex;
      index.Unique = index.PrimaryKey || (idx->flags & MDB_IDX_UNIQUE) != 0;
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        // Key columns are counted from 1.
        const int n = idx->key_col_num[k] - 1;
        if (n >= 0 && static_cast<guint>(n) < table->num_cols)
          index.Columns.emplace_back(static_cast<const MdbColumn*>(g_ptr_array_index(table->columns, n))->name);
      }
    }
    return indexes;
  }

  std::vector<TAdoxView> Views() override {
    // The select queries by id, in the object table's order.
    std::vector<std::pair<long, std::string>> selects;
    {
      TRowReader objects(mdb_, "MSysObjects", {"Id", "Name", "Type", "Flags"});
      while (objects.Next())
        if (objects.Number(2) == kQueryType && objects.Number(3) == kSelectQueryFlags)
          selects.emplace_back(objects.Number(0), objects.Text(1));
    }
    if (selects.empty()) return {};
    std::map<long, std::vector<TAccessQueryRow>> rows;
    TRowReader queries(mdb_, "MSysQueries", {"ObjectId", "Attribute", "Name1", "Name2", "Expression", "Flag"});
    while (queries.Next())
      rows[queries.Number(0)].push_back({static_cast<int>(queries.Number(1)), queries.Text(2), queries.Text(3),
                                         queries.Text(4), static_cast<int>(queries.Number(5))});
    std::vector<TAdoxView> views;
    for (const auto& [id, name] : selects) {
      const std::vector<TAccessQueryRow>& query = rows[id];
      if (IsAccessViewQuery(query)) views.push_back({name, AccessSelectText(query)});
    }
    return views;
  }

 private:
  // A table's definition with its columns, freed with the object.
  class TTableDef {
   public:
    TTableDef(const TAccessAdoxCatalog& catalog, const std::string& name) {
      MdbCatalogEntry* entry = catalog.TableEntry(name);
      def_ = entry != nullptr ? Mdb().mdb_read_table(entry) : nullptr;
      if (def_ == nullptr || Mdb().mdb_read_columns(def_) == nullptr) {
        if (def_ != nullptr) Mdb().mdb_free_tabledef(def_);
        throw EDatabaseError(FileError(catalog.file_, "the table \"" + name + "\" cannot be read."));
      }
    }
    ~TTableDef() { Mdb().mdb_free_tabledef(def_); }
    TTableDef(const TTableDef&) = delete;
    TTableDef& operator=(const TTableDef&) = delete;
    MdbTableDef* operator->() const { return def_; }
    MdbTableDef* get() const { return def_; }

   private:
    MdbTableDef* def_ = nullptr;  // owned
  };

  MdbCatalogEntry* TableEntry(const std::string& name) const {
    for (guint i = 0; i < mdb_->num_catalog; ++i) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
      if (entry->object_type == MDB_TABLE && name == entry->object_name) return entry;
    }
    return nullptr;
  }

  static bool IsSystemTable(MdbCatalogEntry* entry) {
    return Mdb().mdb_is_system_table(entry) || std::string_view(entry->object_name).starts_with("MSys");
  }

  // The type code, size, precision and scale ADOX gives the column.
  void SetType(const MdbColumn& col, TAdoxColumn& c) const {
    switch (col.col_type) {
      case MDB_BOOL: c.Type = adBoolean; break;
      case MDB_BYTE: c.Type = adUnsignedTinyInt; break;
      case MDB_INT: c.Type = adSmallInt; break;
      case MDB_LONGINT: c.Type = adInteger; break;
      case MDB_MONEY: c.Type = adCurrency; break;
      case MDB_FLOAT: c.Type = adSingle; break;
      case MDB_DOUBLE: c.Type = adDouble; break;
      case MDB_DATETIME: c.Type = adDate; break;
      case MDB_REPID: c.Type = adGUID; break;
      case MDB_MEMO: c.Type = adLongVarWChar; break;
      case MDB_OLE: c.Type = adLongVarBinary; break;
      case MDB_BINARY:
        c.Type = adBinary;
        c.DefinedSize = col.col_size;
        break;
      case MDB_TEXT:
        c.Type = col.is_fixed ? adWChar : adVarWChar;
        // JET4 and later keep two bytes a character.
        c.DefinedSize = IS_JET3(mdb_) ? col.col_size : col.col_size / 2;
        break;
      case MDB_NUMERIC:
        c.Type = adNumeric;
        // libmdb 1.0 reads the precision into col_scale and the scale into
        // col_prec (its own schema writer swaps them back).
        c.Precision = col.col_scale;
        c.NumericScale = col.col_prec;
        break;
      default: c.Type = adEmpty;  // attachments, multi-value and what libmdb does not know
    }
  }

  std::string file_;
  MdbHandle* mdb_ = nullptr;  // owned
};

}  // namespace

std::unique_ptr<TAdoxCatalog> MakeAccessAdoxCatalog(const std::string& aFileName) {
  return std::make_unique<TAccessAdoxCatalog>(aFileName);
}

}  // namespace qln
