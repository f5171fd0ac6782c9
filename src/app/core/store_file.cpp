#include "app/core/store_file.h"

#include <mutex>
#include <optional>
#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/core/binary_stream.h"

namespace qln {

namespace {

std::string UnknownVersionText(const QString& file) {
  return "Unknown version for file: " + file.toStdString();
}

std::string DamagedText(const QString& file, std::string_view detail) {
  return "Damaged file: " + file.toStdString() + ": " + std::string(detail);
}

std::string CannotReadText(const QString& file, std::string_view reason) {
  return "Cannot read file: " + file.toStdString() + ": " + std::string(reason);
}

std::string CannotWriteText(const QString& file, std::string_view reason) {
  return "Cannot write file: " + file.toStdString() + ": " + std::string(reason);
}

std::string KeptUnreadText(const QString& file) {
  return "Not saved: " + file.toStdString() + " could not be read when it was loaded and is kept as it is.";
}

// The files that failed to load in this run, by absolute path.
struct UnreadFiles {
  std::mutex mutex;
  std::set<QString> files;
};

UnreadFiles& Unread() {
  static UnreadFiles unread;
  return unread;
}

void RememberLoad(const QString& file, bool read_whole) {
  const QString key = QFileInfo(file).absoluteFilePath();
  std::lock_guard lock(Unread().mutex);
  if (read_whole)
    Unread().files.erase(key);
  else
    Unread().files.insert(key);
}

bool IsUnread(const QString& file) {
  const QString key = QFileInfo(file).absoluteFilePath();
  std::lock_guard lock(Unread().mutex);
  return Unread().files.count(key) != 0;
}

std::optional<std::string> ReadBytes(const QString& file, std::string& reason) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) {
    reason = f.errorString().toStdString();
    return std::nullopt;
  }
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    reason = f.errorString().toStdString();
    return std::nullopt;
  }
  return bytes.toStdString();
}

bool WriteBytes(const QString& file, std::string_view bytes, std::string& reason) {
  const QFileInfo info(file);
  if (!QDir().mkpath(info.absolutePath())) {
    reason = "cannot create the folder " + info.absolutePath().toStdString();
    return false;
  }
  QSaveFile out(file);
  // Unbuffered: QSaveFile's buffer takes a short write (a full disk) for a whole
  // one and commits a cut file; written directly, every short write shows.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    reason = out.errorString().toStdString();
    return false;
  }
  // Set on the temporary file before anything is written, so the text is never
  // readable by others, not even for a moment; the rename keeps the mode.
  if (!out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
    reason = "cannot make the file private";
    out.cancelWriting();
    return false;
  }
  for (std::string_view rest = bytes; !rest.empty();) {
    const qint64 written = out.write(rest.data(), static_cast<qint64>(rest.size()));
    if (written <= 0) {
      reason = out.errorString().toStdString();
      out.cancelWriting();
      return false;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  if (out.size() != static_cast<qint64>(bytes.size())) {
    reason = "the file was not written whole";
    out.cancelWriting();
    return false;
  }
  if (!out.commit()) {
    reason = out.errorString().toStdString();
    return false;
  }
  return true;
}

bool ReadRecords(const QString& file, std::int32_t newest_version, std::string_view record_noun,
                 const TStoreReport& report, TStoreHeader& header,
                 const std::function<void(TBinaryReader&, std::int32_t, std::int32_t)>& read_record) {
  if (!QFileInfo::exists(file)) return true;  // nothing stored yet; the first save creates it
  std::string reason;
  const std::optional<std::string> bytes = ReadBytes(file, reason);
  if (!bytes) {
    report(CannotReadText(file, reason));
    return false;
  }
  TBinaryReader in(*bytes);
  header.Version = in.Int32("the version");
  if (!in.Failed() && (header.Version < 1 || header.Version > newest_version)) {
    report(UnknownVersionText(file));
    return false;
  }
  // Not checked against the file's size: a cut file keeps the records before the cut.
  header.Count = in.Count("the record count", 0);
  if (in.Failed()) {
    report(DamagedText(file, in.Error()));
    return false;
  }
  for (std::int32_t i = 1; i <= header.Count; ++i) {
    read_record(in, header.Version, i);
    if (in.Failed()) {
      report(DamagedText(file, std::string(record_noun) + " " + std::to_string(i) + " of " +
                                   std::to_string(header.Count) + ": " + in.Error()));
      return false;
    }
  }
  return true;
}

}  // namespace

bool LoadStoreFile(const QString& file, std::int32_t newest_version, std::string_view record_noun,
                   const TStoreReport& report, TStoreHeader& header,
                   const std::function<void(TBinaryReader& in, std::int32_t version, std::int32_t position)>&
                       read_record) {
  header = {};
  const bool whole = ReadRecords(file, newest_version, record_noun, report, header, read_record);
  RememberLoad(file, whole);
  return whole;
}

// Whether the file holds exactly these bytes and only its owner may read it:
// then a save has nothing to change.
bool HoldsAlready(const QString& file, std::string_view bytes) {
  const QFileInfo info(file);
  constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                               QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteOther | QFileDevice::ExeOther;
  if (!info.isFile() || info.size() != static_cast<qint64>(bytes.size()) ||
      (info.permissions() & kOthers) != 0)
    return false;
  std::string reason;
  const std::optional<std::string> held = ReadBytes(file, reason);
  return held && *held == bytes;
}

bool SaveStoreFile(const QString& file, std::string_view bytes, const TStoreReport& report) {
  if (IsUnread(file)) {
    report(KeptUnreadText(file));
    return false;
  }
  // Every comparison saves the aliases; a file left as it was costs no write
  // and no flush to the disk.
  if (HoldsAlready(file, bytes)) return true;
  std::string reason;
  if (!WriteBytes(file, bytes, reason)) {
    report(CannotWriteText(file, reason));
    return false;
  }
  return true;
}

}  // namespace qln
