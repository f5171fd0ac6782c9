/*
 * Runs SQL against a Firebird database through the client's object interface and turns its binary
 * messages into TQLNValue rows. Attach fills an Impl, which holds the attachment, the current
 * transaction and the status its calls share. Execute, OpenCursor and prepared statements all go
 * through PrepareText, which starts a transaction when none is open, and BindInput, which builds
 * the input message; rows come back through TakeRow and ReadValue. Cursors read inside the
 * transaction, so Commit, Rollback and Close abandon them before ending it.
 */
#include "access/drivers/fb_session.h"

#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>

#include "access/drivers/fb_client.h"
#include "access/drivers/fb_service.h"
#include "access/drivers/session_cursor.h"
#include "access/drivers/text_convert.h"
#include "rtl/text.h"

namespace qln {

using namespace Firebird;

namespace {

std::string StatusText(IStatus* status) {
  return FbStatusText(status);
}

// Marked noreturn so that functions returning a value can end in a catch block that calls it.
[[noreturn]] void Raise(const FbException& e) {
  throw EDatabaseError(StatusText(e.getStatus()));
}

std::string Pad2(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02u", v % 100);
  return b;
}

// The remainders cap each part at its field width, so the text is ten characters and fits the
// buffer whatever the decoder returns.
std::string DateText(ISC_DATE d) {
  unsigned y = 0, m = 0, day = 0;
  FbMaster()->getUtilInterface()->decodeDate(d, &y, &m, &day);
  char b[16];
  std::snprintf(b, sizeof b, "%04u-%02u-%02u", y % 10000, m % 100, day % 100);
  return b;
}

// The fraction counts ten-thousandths of a second and is written only when it is not zero: 250
// gives ".0250", padded so that its digits keep their place.
std::string TimeText(ISC_TIME t) {
  unsigned h = 0, mi = 0, s = 0, frac = 0;
  FbMaster()->getUtilInterface()->decodeTime(t, &h, &mi, &s, &frac);
  std::string r = Pad2(h) + ":" + Pad2(mi) + ":" + Pad2(s);
  if (frac != 0) {
    char b[8];
    std::snprintf(b, sizeof b, ".%04u", frac % 10000);
    r += b;
  }
  return r;
}

// Writes v times ten to the power of scale without going through floating point. With v = -5 and
// scale = -2 the digits "5" are padded to "005", the point goes in before the last two, and the
// result is "-0.05". With v = 12 and scale = 2 the result is "1200", while zero stays "0".
std::string ScaledText(std::int64_t v, int scale) {
  if (scale >= 0) {
    std::string r = std::to_string(v);
    if (v != 0) r.append(static_cast<std::size_t>(scale), '0');
    return r;
  }
  bool neg = v < 0;
  // Negated as unsigned, because the smallest 64-bit value has no positive counterpart and
  // negating it as signed would overflow.
  unsigned long long mag =
      neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string digits = std::to_string(mag);
  auto places = static_cast<std::size_t>(-scale);
  if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
  digits.insert(digits.size() - places, ".");
  return neg ? "-" + digits : digits;
}

// Copies the bytes instead of casting the pointer, so the value may lie at any address in the
// message without breaking alignment or aliasing rules.
template <typename T>
T Read(const unsigned char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Low byte first: the bytes 0x00 0x20 give 0x2000, which is 8192. Bytes past the fourth are
// ignored, and a length of zero gives 0.
int InfoInt(const unsigned char* p, unsigned len) {
  int v = 0;
  for (unsigned i = 0; i < len && i < 4; ++i) v |= static_cast<int>(p[i]) << (8 * i);
  return v;
}

}  // namespace

struct FbPrepared;

// One output column of a statement, as its message holds it.
struct FbColumn {
  unsigned type = 0;
  int scale = 0;
  unsigned charset = 0;
  int sub_type = 0;
  unsigned offset = 0, null_offset = 0, length = 0;
};

// The attachment and transaction are owned here. A null tra means that no transaction is open; the
// next statement starts one through EnsureTransaction.
struct FbSession::Impl {
  ThrowStatusWrapper status{FbMaster()->getStatus()};
  IAttachment* att = nullptr;
  ITransaction* tra = nullptr;
  int dialect = 3;
  std::string iconv_name;  // the connection's character set when it is not UTF-8
  SessionCursorList cursors;  // forward-only reads in the open transaction

  ~Impl() {
    cursors.AbandonAll();  // before the transaction and attachment they read in
    if (tra) tra->release();
    if (att) att->release();
    status.dispose();
  }

  // An empty iconv_name means the connection already speaks UTF-8 and text passes through
  // unchanged. ToServer is the same conversion with the two character sets swapped.
  std::string FromServer(std::string s) const {
    return iconv_name.empty() ? s : ConvertText(s, "UTF-8", iconv_name);
  }
  std::string ToServer(const std::string& s) const {
    return iconv_name.empty() ? s : ConvertText(s, iconv_name, "UTF-8");
  }

  // Does nothing when a transaction is open, so callers can ask for one before each statement.
  // Concurrency gives the transaction a stable snapshot of the data, and nowait makes a lock
  // conflict fail at once instead of blocking.
  void EnsureTransaction() {
    if (tra) return;
    IXpbBuilder* tpb = FbMaster()->getUtilInterface()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
    tpb->insertTag(&status, isc_tpb_concurrency);
    tpb->insertTag(&status, isc_tpb_nowait);
    tpb->insertTag(&status, isc_tpb_write);
    try {
      tra = att->startTransaction(&status, tpb->getBufferLength(&status), tpb->getBuffer(&status));
    } catch (...) {
      tpb->dispose();
      throw;
    }
    tpb->dispose();
  }

  // Reads in the session's transaction, which must be open. An empty BLOB ends the loop on the
  // first call and gives an empty string.
  std::string ReadBlob(ISC_QUAD id) {
    IBlob* blob = att->openBlob(&status, tra, &id, 0, nullptr);
    std::string data;
    char buf[32768];
    try {
      for (;;) {
        unsigned len = 0;
        int rc = blob->getSegment(&status, sizeof buf, buf, &len);
        // RESULT_SEGMENT means that the segment is longer than the buffer and goes on with the
        // next call, so its bytes are kept just like those of a complete segment.
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
          data.append(buf, len);
        else
          break;
      }
      // A successful close also releases the interface, which is why release is called only on the
      // failure path.
      blob->close(&status);
    } catch (...) {
      blob->release();
      throw;
    }
    return data;
  }

  // Stores the data as a new BLOB in the open transaction and returns the id that a parameter then
  // carries. Empty data gives a BLOB without segments.
  ISC_QUAD WriteBlob(const std::string& data) {
    ISC_QUAD id{};
    IBlob* blob = att->createBlob(&status, tra, &id, 0, nullptr);
    try {
      std::size_t pos = 0;
      while (pos < data.size()) {
        // A segment's length is a 16-bit number, so the data goes out in pieces: 70000 bytes
        // become segments of 32000, 32000 and 6000.
        auto n = static_cast<unsigned>(std::min<std::size_t>(32000, data.size() - pos));
        blob->putSegment(&status, n, data.data() + pos);
        pos += n;
      }
      blob->close(&status);
    } catch (...) {
      blob->release();
      throw;
    }
    return id;
  }

  TFieldKind KindOf(IMessageMetadata* meta, unsigned i) {
    // The lowest bit of a Firebird type code only says that the column may be NULL. It is masked
    // off here so that the cases match both forms.
    unsigned type = meta->getType(&status, i) & ~1u;
    int scale = meta->getScale(&status, i);
    switch (type) {
      case SQL_SHORT:
      case SQL_LONG:
      // A negative scale marks an exact decimal. It is announced as fkFloat although ReadValue
      // delivers its digits as text.
      case SQL_INT64: return scale < 0 ? TFieldKind::fkFloat : TFieldKind::fkInteger;
      case SQL_FLOAT:
      case SQL_DOUBLE:
      case SQL_D_FLOAT: return TFieldKind::fkFloat;
      case SQL_TIMESTAMP:
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME: return TFieldKind::fkDateTime;
      case SQL_BOOLEAN: return TFieldKind::fkBoolean;
      // BLOB sub-type 1 is text; other sub-types are handed over as bytes. For the character types
      // below, character set 1 (OCTETS) makes the same distinction.
      case SQL_BLOB: return meta->getSubType(&status, i) == 1 ? TFieldKind::fkString : TFieldKind::fkBytes;
      case SQL_TEXT:
      case SQL_VARYING: return meta->getCharSet(&status, i) == 1 ? TFieldKind::fkBytes : TFieldKind::fkString;
      default: return TFieldKind::fkString;
    }
  }

  // The column's type by the one table of this session: server type, sub-type,
  // scale and character set (OCTETS text is binary).
  TFieldType TypeOf(IMessageMetadata* meta, unsigned i) {
    using enum TFieldType;
    unsigned type = meta->getType(&status, i) & ~1u;
    int scale = meta->getScale(&status, i);
    bool octets = meta->getCharSet(&status, i) == 1;
    switch (type) {
      case SQL_TEXT: return octets ? ftBytes : ftFixedChar;
      case SQL_VARYING: return octets ? ftVarBytes : ftString;
      case SQL_SHORT: return scale < 0 ? ftBCD : ftSmallint;
      // A NUMERIC(9,2) column arrives as SQL_LONG with scale -2 and so becomes ftBCD, while a
      // plain INTEGER has scale 0 and becomes ftInteger.
      case SQL_LONG: return scale < 0 ? ftBCD : ftInteger;
      case SQL_INT64: return scale < 0 ? ftBCD : ftLargeint;
      case SQL_FLOAT: return ftSingle;
      case SQL_DOUBLE:
      case SQL_D_FLOAT: return ftFloat;
      case SQL_TYPE_DATE: return ftDate;
      case SQL_TYPE_TIME: return ftTime;
      case SQL_TIMESTAMP: return ftDateTime;
      case SQL_BOOLEAN: return ftBoolean;
      case SQL_BLOB: return meta->getSubType(&status, i) == 1 ? ftMemo : ftBlob;
      default: return ftUnknown;
    }
  }

  std::unique_ptr<FbPrepared> Prepare(const std::string& sql, const std::vector<TQLNValue>& params);
  // The statement prepared with its output described; its values come with BindInput.
  std::unique_ptr<FbPrepared> PrepareText(const std::string& sql);
  // Describes and fills the input message from the values, as the server's
  // parameters take them (it converts each to the column's type).
  void BindInput(FbPrepared& p, const std::vector<TQLNValue>& params);
  void TakeRow(const FbPrepared& p, std::vector<TQLNValue>& row);
  void AfterStatement(const FbPrepared& p);

  // Where a column's value lies in the message and how to read it, taken once
  // per statement: a row is then read without asking the metadata again.
  std::vector<FbColumn> Layout(IMessageMetadata* meta) {
    // The entries follow the order of the output columns, so TakeRow can use one index for both
    // the layout and the row.
    std::vector<FbColumn> layout(meta->getCount(&status));
    for (unsigned i = 0; i < layout.size(); ++i) {
      FbColumn& c = layout[i];
      c.type = meta->getType(&status, i) & ~1u;
      c.scale = meta->getScale(&status, i);
      c.charset = meta->getCharSet(&status, i);
      c.sub_type = meta->getSubType(&status, i);
      c.offset = meta->getOffset(&status, i);
      c.null_offset = meta->getNullOffset(&status, i);
      c.length = meta->getLength(&status, i);
    }
    return layout;
  }

  TQLNValue ReadValue(const FbColumn& c, const unsigned char* buf) {
    const unsigned char* p = buf + c.offset;
    // The NULL flag is tested before the value, because the value's bytes mean nothing when the
    // flag is set.
    if (Read<short>(buf + c.null_offset) != 0) return TQLNValue::Null();
    switch (c.type) {
      case SQL_TEXT: {
        // Fixed-length text fills its whole field, so the blanks that pad a CHAR value are part of
        // the string returned here.
        std::string s(reinterpret_cast<const char*>(p), c.length);
        return c.charset == 1 ? TQLNValue::Bytes(std::move(s)) : TQLNValue::String(FromServer(std::move(s)));
      }
      case SQL_VARYING: {
        // The message holds a two-byte length followed by the characters; bytes beyond that length
        // are left over in the field and must not be read.
        auto len = Read<unsigned short>(p);
        std::string s(reinterpret_cast<const char*>(p + 2), len);
        return c.charset == 1 ? TQLNValue::Bytes(std::move(s)) : TQLNValue::String(FromServer(std::move(s)));
      }
      case SQL_SHORT:
      case SQL_LONG:
      case SQL_INT64: {
        // Each width is read as its own signed type first, so negative values keep their sign when
        // widened to 64 bits.
        std::int64_t v = c.type == SQL_SHORT  ? Read<std::int16_t>(p)
                         : c.type == SQL_LONG ? Read<std::int32_t>(p)
                                              : Read<std::int64_t>(p);
        // An exact decimal keeps its digits as text; AsFloat and AsInteger read it.
        return c.scale < 0 ? TQLNValue::String(ScaledText(v, c.scale)) : TQLNValue::Integer(v);
      }
      case SQL_FLOAT: return TQLNValue::Float(Read<float>(p));
      case SQL_DOUBLE:
      case SQL_D_FLOAT: return TQLNValue::Float(Read<double>(p));
      case SQL_TYPE_DATE: return TQLNValue::DateTime(DateText(Read<ISC_DATE>(p)));
      case SQL_TYPE_TIME: return TQLNValue::DateTime(TimeText(Read<ISC_TIME>(p)));
      case SQL_TIMESTAMP: {
        auto ts = Read<ISC_TIMESTAMP>(p);
        return TQLNValue::DateTime(DateText(ts.timestamp_date) + " " + TimeText(ts.timestamp_time));
      }
      case SQL_BOOLEAN: return TQLNValue::Boolean(*p != 0);
      case SQL_BLOB: {
        // The row holds only the BLOB's id. The content takes further calls to the server, in the
        // transaction that produced the row.
        std::string data = ReadBlob(Read<ISC_QUAD>(p));
        if (c.sub_type == 1) return TQLNValue::String(FromServer(std::move(data)));
        return TQLNValue::Bytes(std::move(data));
      }
      // A type without a case gives a marker text instead of an error, so the other columns of the
      // row can still be read.
      default: return TQLNValue::String("<unsupported type " + std::to_string(c.type) + ">");
    }
  }
};

FbSession::FbSession(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Close commits an open transaction, so destroying a session keeps its pending changes. Call
// Rollback or CloseDiscarding first to drop them.
FbSession::~FbSession() {
  if (impl_ && impl_->att) {
    try {
      Close();
    } catch (...) {
      // Nothing left to tell: the destructor only releases.
    }
  }
}

// Builds the session's state in a local Impl, so a failed attach frees whatever was already
// acquired and no half-made session reaches the caller. Empty parameters are left out of the
// block.
std::unique_ptr<FbSession> FbSession::Attach(const FbAttachParams& params) {
  auto impl = std::make_unique<Impl>();
  auto& st = impl->status;
  IXpbBuilder* dpb = nullptr;
  try {
    dpb = FbMaster()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    if (!params.UserName.empty()) dpb->insertString(&st, isc_dpb_user_name, params.UserName.c_str());
    if (!params.Password.empty()) dpb->insertString(&st, isc_dpb_password, params.Password.c_str());
    if (!params.RoleName.empty()) dpb->insertString(&st, isc_dpb_sql_role_name, params.RoleName.c_str());
    if (!params.CharSet.empty()) dpb->insertString(&st, isc_dpb_lc_ctype, params.CharSet.c_str());
    IProvider* prov = FbMaster()->getDispatcher();
    try {
      impl->att =
          prov->attachDatabase(&st, params.Database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    } catch (...) {
      prov->release();
      throw;
    }
    prov->release();
    dpb->dispose();
    // Cleared so that the handler below disposes of the block only when an exception came before
    // this point.
    dpb = nullptr;
  } catch (const FbException& e) {
    if (dpb) dpb->dispose();
    Raise(e);
  }
  impl->dialect = params.SQLDialect;
  // Set only now because nothing before it converts text; PrepareText needs both the dialect and
  // the character set name.
  impl->iconv_name = FirebirdIconvName(params.CharSet);
  return std::unique_ptr<FbSession>(new FbSession(std::move(impl)));
}

// Works with a status of its own, since no session exists yet. The new database is detached at
// once, so a caller who wants to use it must call Attach afterwards.
void FbSession::CreateDatabase(const std::string& create_statement, int dialect) {
  ThrowStatusWrapper st(FbMaster()->getStatus());
  try {
    FB_BOOLEAN is_create = 0;
    IAttachment* att = FbMaster()->getUtilInterface()->executeCreateDatabase(
        &st, static_cast<unsigned>(create_statement.size()), create_statement.c_str(),
        static_cast<unsigned>(dialect), &is_create);
    if (att) att->detach(&st);
    if (!is_create) {
      // The EDatabaseError thrown next is not an FbException and passes the handler below, so the
      // status has to be disposed of here.
      st.dispose();
      throw EDatabaseError("Not a CREATE DATABASE statement");
    }
  } catch (const FbException& e) {
    std::string text = StatusText(e.getStatus());
    st.dispose();
    throw EDatabaseError(text);
  }
  st.dispose();
}

std::string FbSession::ServerImplementation(const std::string& host_and_port, const std::string& user,
                                            const std::string& password) {
  // Asks through a short-lived service attachment that is separate from any session. A failure to
  // attach or to query gives an empty string, so callers can treat the answer as optional.
  try {
    FbService service;
    service.Attach({host_and_port, user, password});
    return service.ServerImplementation();
  } catch (const EDatabaseError&) {
    return {};
  }
}

void FbSession::StartTransaction() {
  try {
    impl_->EnsureTransaction();
  } catch (const FbException& e) {
    Raise(e);
  }
}

// Does nothing without a transaction. When the commit fails, tra stays set, so the caller can
// still roll back, but the cursors are already gone.
void FbSession::Commit() {
  if (!impl_->tra) return;
  impl_->cursors.AbandonAll();  // a transaction's cursors end with it
  try {
    impl_->tra->commit(&impl_->status);
    impl_->tra = nullptr;
  } catch (const FbException& e) {
    Raise(e);
  }
}

// Makes the changes permanent but keeps the same transaction handle, so the open cursors are not
// abandoned as they are in Commit.
void FbSession::CommitRetaining() {
  if (!impl_->tra) return;
  try {
    impl_->tra->commitRetaining(&impl_->status);
  } catch (const FbException& e) {
    Raise(e);
  }
}

void FbSession::Rollback() {
  if (!impl_->tra) return;
  impl_->cursors.AbandonAll();
  try {
    impl_->tra->rollback(&impl_->status);
    // A successful rollback releases the interface itself; clearing the pointer keeps Impl from
    // releasing it again and lets the next statement start a new transaction.
    impl_->tra = nullptr;
  } catch (const FbException& e) {
    Raise(e);
  }
}

bool FbSession::InTransaction() const {
  return impl_->tra != nullptr;
}

// A statement prepared with its input bound: what Execute and OpenCursor share.
struct FbPrepared {
  IStatement* stmt = nullptr;
  IMessageMetadata* native_in = nullptr;  // the statement's own input description
  IMessageMetadata* in_meta = nullptr;     // the description of the values bound last
  IMessageMetadata* out_meta = nullptr;
  std::vector<unsigned char> in_buf;
  std::vector<unsigned char> out_buf;
  std::vector<TResultSet::Column> columns;
  // Has one entry for each entry of columns, at the same index.
  std::vector<FbColumn> layout;

  FbPrepared() = default;
  FbPrepared(const FbPrepared&) = delete;
  FbPrepared& operator=(const FbPrepared&) = delete;
  // For a statement without parameters in_meta and native_in are the same object. BindInput takes
  // an extra reference in that case, so both releases are balanced.
  ~FbPrepared() {
    if (native_in) native_in->release();
    if (in_meta) in_meta->release();
    if (out_meta) out_meta->release();
    if (stmt) stmt->release();
  }
  // Without parameters there is no input message, and the client is given a null pointer instead
  // of the address of an empty vector.
  unsigned char* Input() { return in_buf.empty() ? nullptr : in_buf.data(); }
};

// A forward-only read over the statement's server cursor: one row fetched at a
// time (the client library fetches them from a server in batches). It reads in
// the session's transaction and ends with it.
class FbCursor final : public SessionCursor {
 public:
  FbCursor(FbSession::Impl& impl, std::unique_ptr<FbPrepared> prepared, IResultSet* rs)
      : SessionCursor(impl.cursors), impl_(impl), prepared_(std::move(prepared)), rs_(rs) {
    columns_ = prepared_->columns;
  }
  // Called here and not left to the base class: once this destructor has finished, a virtual call
  // could no longer reach the Release below.
  ~FbCursor() override { Abandon(); }

  bool Fetch(std::vector<TQLNValue>& row) override {
    CheckOpen();
    try {
      // Each fetch overwrites the same output buffer, so TakeRow has to turn it into values before
      // the next one. False means the rows have run out.
      if (rs_->fetchNext(&impl_.status, prepared_->out_buf.data()) != IStatus::RESULT_OK) return false;
      impl_.TakeRow(*prepared_, row);
      return true;
    } catch (const FbException& e) {
      Raise(e);
    }
  }

 private:
  // The test on rs_ makes a second call harmless. The result set goes before prepared_, which owns
  // the statement it reads from.
  void Release() override {
    if (!rs_) return;
    try {
      rs_->close(&impl_.status);  // releases the interface on success
    } catch (const FbException&) {
      rs_->release();  // the transaction ended first: the handle only goes
    }
    rs_ = nullptr;
    prepared_.reset();
  }

  FbSession::Impl& impl_;  // not owned: the session's state, which abandons this before it goes
  std::unique_ptr<FbPrepared> prepared_;
  IResultSet* rs_ = nullptr;  // owned
};

std::unique_ptr<FbPrepared> FbSession::Impl::Prepare(const std::string& sql,
                                                     const std::vector<TQLNValue>& params) {
  std::unique_ptr<FbPrepared> p = PrepareText(sql);
  BindInput(*p, params);
  return p;
}

std::unique_ptr<FbPrepared> FbSession::Impl::PrepareText(const std::string& sql) {
  auto p = std::make_unique<FbPrepared>();
  // Must come before the prepare, which runs inside the transaction.
  EnsureTransaction();
  std::string text = ToServer(sql);
  // Prefetching has the descriptions sent along with the prepare, so the metadata calls that
  // follow need not each go back to the server.
  p->stmt = att->prepare(&status, tra, static_cast<unsigned>(text.size()), text.c_str(),
                         static_cast<unsigned>(dialect), IStatement::PREPARE_PREFETCH_METADATA);
  p->native_in = p->stmt->getInputMetadata(&status);
  p->out_meta = p->stmt->getOutputMetadata(&status);
  unsigned out_count = p->out_meta->getCount(&status);
  for (unsigned i = 0; i < out_count; ++i) {
    // The alias is the name the query gives the column: SELECT A AS B yields "B".
    const char* alias = p->out_meta->getAlias(&status, i);
    p->columns.push_back({FromServer(alias ? alias : ""), KindOf(p->out_meta, i), TypeOf(p->out_meta, i)});
  }
  p->out_buf.assign(p->out_meta->getMessageLength(&status), 0);
  p->layout = Layout(p->out_meta);
  return p;
}

// Can be called again for the same statement with other values. Each call builds in_meta anew from
// native_in, which is never changed, so nothing of the earlier values' types remains.
void FbSession::Impl::BindInput(FbPrepared& p, const std::vector<TQLNValue>& params) {
  IMetadataBuilder* builder = nullptr;
  try {
    // Input: each parameter is described by the value it is given, and the server
    // converts to the column's type; BLOB parameters get a BLOB written first.
    if (p.in_meta) {
      p.in_meta->release();
      p.in_meta = nullptr;
    }
    unsigned in_count = p.native_in->getCount(&status);
    if (in_count != params.size())
      throw EDatabaseError("Statement has " + std::to_string(in_count) + " parameters, " +
                           std::to_string(params.size()) + " values given");
    // A text's length must be described before the message can be laid out, so the converted texts
    // are kept here from the first pass for the second.
    std::vector<std::string> texts(in_count);
    if (in_count > 0) {
      builder = p.native_in->getBuilder(&status);
      for (unsigned i = 0; i < in_count; ++i) {
        const TQLNValue& v = params[i];
        unsigned type = p.native_in->getType(&status, i) & ~1u;
        using enum TFieldKind;
        switch (v.Kind()) {
          // Keeps the statement's own description of the parameter; the second pass sets nothing
          // but the NULL flag.
          case fkNull: break;
          case fkInteger:
            // Adding 1 sets the bit that allows NULL, the same bit that is masked off when a type
            // is read.
            builder->setType(&status, i, SQL_INT64 + 1);
            builder->setScale(&status, i, 0);
            builder->setLength(&status, i, sizeof(std::int64_t));
            break;
          case fkFloat:
            builder->setType(&status, i, SQL_DOUBLE + 1);
            builder->setScale(&status, i, 0);
            builder->setLength(&status, i, sizeof(double));
            break;
          case fkBoolean:
            builder->setType(&status, i, SQL_BOOLEAN + 1);
            builder->setLength(&status, i, 1);
            break;
          default:
            texts[i] = v.Kind() == fkBytes ? v.AsString() : ToServer(v.AsString());
            if (type == SQL_BLOB) {
              builder->setType(&status, i, SQL_BLOB + 1);
            } else {
              // The limit is in bytes after conversion to the server's character set. It also
              // keeps the length within the two bytes that carry it in the message.
              if (texts[i].size() > 32765)
                throw EDatabaseError("Parameter value too long for a non-BLOB parameter");
              builder->setType(&status, i, SQL_VARYING + 1);
              // An empty text is described with length 1, as a field needs some room, and is still
              // sent with an actual length of 0.
              builder->setLength(&status, i,
                                 static_cast<unsigned>(std::max<std::size_t>(1, texts[i].size())));
              builder->setScale(&status, i, 0);
              // Bytes are marked as OCTETS so that they are not converted. Text meant for a number
              // or a date gets character set 0 (NONE), and text for a character column keeps the
              // set the statement described.
              if (v.Kind() == fkBytes)
                builder->setCharSet(&status, i, 1);
              else if (type != SQL_TEXT && type != SQL_VARYING)
                builder->setCharSet(&status, i, 0);
            }
        }
      }
      // The offsets and the message length are known only once the finished description is taken,
      // so the values are written in a second pass.
      p.in_meta = builder->getMetadata(&status);
      builder->release();
      builder = nullptr;
      p.in_buf.assign(p.in_meta->getMessageLength(&status), 0);
      for (unsigned i = 0; i < in_count; ++i) {
        const TQLNValue& v = params[i];
        unsigned char* at = p.in_buf.data() + p.in_meta->getOffset(&status, i);
        short null_flag = v.IsNull() ? -1 : 0;
        std::memcpy(p.in_buf.data() + p.in_meta->getNullOffset(&status, i), &null_flag, sizeof null_flag);
        if (v.IsNull()) continue;
        // Now the type given to the value above, not the column's own: an integer bound to a
        // SMALLINT column is written here as SQL_INT64.
        unsigned type = p.in_meta->getType(&status, i) & ~1u;
        switch (type) {
          case SQL_INT64: {
            std::int64_t x = v.AsInteger();
            std::memcpy(at, &x, sizeof x);
            break;
          }
          case SQL_DOUBLE: {
            double x = v.AsFloat();
            std::memcpy(at, &x, sizeof x);
            break;
          }
          case SQL_BOOLEAN: *at = v.AsBoolean() ? 1 : 0; break;
          case SQL_BLOB: {
            // The BLOB is written before the statement runs, and the message carries its
            // eight-byte id only.
            ISC_QUAD id = WriteBlob(texts[i]);
            std::memcpy(at, &id, sizeof id);
            break;
          }
          case SQL_VARYING: {
            auto len = static_cast<unsigned short>(texts[i].size());
            std::memcpy(at, &len, sizeof len);
            // The characters follow the two-byte length, so "abc" takes five bytes in the message.
            std::memcpy(at + 2, texts[i].data(), texts[i].size());
            break;
          }
          default: break;
        }
      }
    } else {
      // The second reference matches the two releases in FbPrepared's destructor and the one at
      // the start of the next call.
      p.native_in->addRef();
      p.in_meta = p.native_in;
    }
  } catch (...) {
    if (builder) builder->release();
    throw;
  }
}

// Resizes the caller's row to the column count and replaces each value. BLOB columns are read in
// full here, so taking a row can itself raise a client error.
void FbSession::Impl::TakeRow(const FbPrepared& p, std::vector<TQLNValue>& row) {
  const unsigned count = static_cast<unsigned>(p.columns.size());
  row.resize(count);
  for (unsigned i = 0; i < count; ++i) row[i] = ReadValue(p.layout[i], p.out_buf.data());
}

void FbSession::Impl::AfterStatement(const FbPrepared& p) {
  // A COMMIT or ROLLBACK statement ends the transaction the session holds.
  unsigned type = p.stmt->getType(&status);
  if (type == isc_info_sql_stmt_commit || type == isc_info_sql_stmt_rollback) {
    // The server ended it; the handle is released without a second commit.
    cursors.AbandonAll();
    tra->release();
    tra = nullptr;
  }
}

void FbSession::Execute(const std::string& sql, const std::vector<TQLNValue>& params, TResultSet& result) {
  auto& st = impl_->status;
  // Declared outside the try block so that both handlers can release a cursor that was still open
  // when something failed.
  IResultSet* cursor = nullptr;
  try {
    std::unique_ptr<FbPrepared> p = impl_->Prepare(sql, params);
    result.Columns = p->columns;
    auto take_row = [&] {
      std::vector<TQLNValue> row;
      impl_->TakeRow(*p, row);
      result.Rows.push_back(std::move(row));
    };
    // The statement itself tells whether it yields a result set. A query is read to its end into
    // memory here; OpenCursor is the way to take rows one at a time.
    if (p->stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR) {
      result.HasRows = true;
      cursor = p->stmt->openCursor(&st, impl_->tra, p->in_meta, p->Input(), p->out_meta, 0);
      while (cursor->fetchNext(&st, p->out_buf.data()) == IStatus::RESULT_OK) take_row();
      cursor->close(&st);
      // The successful close has released the interface, so the handlers must no longer see it.
      cursor = nullptr;
    } else {
      const bool has_output = !p->columns.empty();
      p->stmt->execute(&st, impl_->tra, p->in_meta, p->Input(), has_output ? p->out_meta : nullptr,
                       has_output ? p->out_buf.data() : nullptr);
      if (has_output) {  // EXECUTE PROCEDURE and RETURNING give one row
        result.HasRows = true;
        take_row();
      }
    }
    result.RowsAffected = static_cast<std::int64_t>(p->stmt->getAffectedRecords(&st));
    impl_->AfterStatement(*p);
  } catch (const FbException& e) {
    if (cursor) cursor->release();
    Raise(e);
  } catch (...) {
    if (cursor) cursor->release();
    throw;
  }
}

struct FbStatement::Impl {
  FbSession::Impl& session;  // not owned: the session that prepared it, which outlives it
  std::unique_ptr<FbPrepared> prepared;
};

FbStatement::FbStatement(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
FbStatement::~FbStatement() = default;

std::int64_t FbStatement::Execute(const std::vector<TQLNValue>& params) {
  FbSession::Impl& s = impl_->session;
  FbPrepared& p = *impl_->prepared;
  try {
    // The transaction may have ended since the statement was prepared, so a new one is started
    // when needed. This has to come before BindInput, which writes BLOB parameters into it.
    s.EnsureTransaction();
    s.BindInput(p, params);
    // No output message is passed: this path reports the number of affected rows and returns no
    // values.
    p.stmt->execute(&s.status, s.tra, p.in_meta, p.Input(), nullptr, nullptr);
    return static_cast<std::int64_t>(p.stmt->getAffectedRecords(&s.status));
  } catch (const FbException& e) {
    Raise(e);
  }
}

std::unique_ptr<FbStatement> FbSession::Prepare(const std::string& sql) {
  try {
    return std::unique_ptr<FbStatement>(
        new FbStatement(std::make_unique<FbStatement::Impl>(FbStatement::Impl{*impl_, impl_->PrepareText(sql)})));
  } catch (const FbException& e) {
    Raise(e);
  }
}

std::unique_ptr<TRowCursor> FbSession::OpenCursor(const std::string& sql,
                                                  const std::vector<TQLNValue>& params) {
  auto& st = impl_->status;
  try {
    std::unique_ptr<FbPrepared> p = impl_->Prepare(sql, params);
    if (!(p->stmt->getFlags(&st) & IStatement::FLAG_HAS_CURSOR)) {
      // No rows to stream (EXECUTE PROCEDURE, DML): run it as a statement.
      p.reset();
      return SqlSession::OpenCursor(sql, params);
    }
    IResultSet* rs = p->stmt->openCursor(&st, impl_->tra, p->in_meta, p->Input(), p->out_meta, 0);
    // The cursor takes over both the statement and the result set, and the statement stays alive
    // as long as the cursor needs it.
    return std::make_unique<FbCursor>(*impl_, std::move(p), rs);
  } catch (const FbException& e) {
    Raise(e);
  }
}

// Commits, then detaches, going on after a failure so that the session always ends up without an
// attachment. The first error is kept and raised at the end, when nothing is left to release.
void FbSession::Close() {
  if (!impl_->att) return;
  impl_->cursors.AbandonAll();
  std::string error;
  try {
    if (impl_->tra) {
      impl_->tra->commit(&impl_->status);
      impl_->tra = nullptr;
    }
  } catch (const FbException& e) {
    error = StatusText(e.getStatus());
    try {
      // The failed commit left the transaction open, so its changes are dropped before the detach.
      impl_->tra->rollback(&impl_->status);
      impl_->tra = nullptr;
    } catch (const FbException&) {
    }
  }
  try {
    impl_->att->detach(&impl_->status);
    impl_->att = nullptr;
  } catch (const FbException& e) {
    // An error from the commit is kept in preference to this one, since it tells the caller that
    // changes were lost.
    if (error.empty()) error = StatusText(e.getStatus());
  }
  // Still set only when neither commit nor rollback succeeded; the handle is then released without
  // ending the transaction in an orderly way.
  if (impl_->tra) {
    impl_->tra->release();
    impl_->tra = nullptr;
  }
  if (impl_->att) {
    impl_->att->release();
    impl_->att = nullptr;
  }
  if (!error.empty()) throw EDatabaseError(error);
}

void FbSession::CloseDiscarding() {
  if (!impl_->att) return;
  try {
    if (impl_->tra) {
      impl_->tra->rollback(&impl_->status);
      // With tra cleared, Close finds nothing to commit and goes on to detach.
      impl_->tra = nullptr;
    }
  } catch (const FbException&) {
  }
  Close();
}

// Asks for all the items in one call and reads an answer made of a tag byte, a two-byte length and
// the value. Fields whose items do not come back keep their defaults.
FbDatabaseInfo FbSession::DatabaseInfo() {
  FbDatabaseInfo info;
  const unsigned char items[] = {
      isc_info_ods_version,    isc_info_ods_minor_version, isc_info_page_size,   isc_info_forced_writes,
      isc_info_sweep_interval, isc_info_db_read_only,      isc_info_num_buffers, isc_info_implementation,
      isc_info_db_sql_dialect, isc_info_isc_version,       isc_info_end};
  unsigned char buf[1024] = {};
  try {
    impl_->att->getInfo(&impl_->status, sizeof items, items, sizeof buf, buf);
  } catch (const FbException& e) {
    Raise(e);
  }
  const unsigned char* p = buf;
  const unsigned char* end = buf + sizeof buf;
  // Three bytes are needed for the tag and the length. A truncated answer ends the walk, and the
  // values read before it are kept.
  while (p + 3 <= end && *p != isc_info_end && *p != isc_info_truncated) {
    unsigned char item = *p;
    unsigned len = p[1] | (p[2] << 8);
    const unsigned char* v = p + 3;
    // A length that runs past the buffer ends the walk before its value is touched.
    if (v + len > end) break;
    switch (item) {
      case isc_info_ods_version: info.ODSMajorVersion = InfoInt(v, len); break;
      case isc_info_ods_minor_version: info.ODSMinorVersion = InfoInt(v, len); break;
      case isc_info_page_size: info.PageSize = InfoInt(v, len); break;
      case isc_info_forced_writes: info.ForcedWrites = InfoInt(v, len); break;
      case isc_info_sweep_interval: info.SweepInterval = InfoInt(v, len); break;
      case isc_info_db_read_only: info.ReadOnly = InfoInt(v, len); break;
      case isc_info_num_buffers: info.NumBuffers = InfoInt(v, len); break;
      case isc_info_db_sql_dialect: info.DBSQLDialect = InfoInt(v, len); break;
      case isc_info_implementation:
        // A count, then (implementation, class) pairs; the first pair is this database's.
        if (len >= 3) {
          info.DBImplementationNo = v[1];
          info.DBImplementationClass = v[2];
        }
        break;
      // With the bytes 1 and 5 followed by five characters, len is 7 and 5 + 2 fits, so those five
      // are taken. Only the first text is used.
      case isc_info_isc_version:
        // A count of texts, then each text with its length byte.
        if (len >= 2 && v[1] + 2u <= len)
          info.ServerVersion.assign(reinterpret_cast<const char*>(v + 2), v[1]);
        break;
      default: break;
    }
    // Steps by the stated length, so items without a case of their own are skipped correctly.
    p = v + len;
  }
  return info;
}

}  // namespace qln
