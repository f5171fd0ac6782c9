// The program's persisted settings: an INI file in the user's configuration
// folder (on Linux ~/.config/Tessaly/Quillon.ini), in named sections. Section
// names compare without regard to case, so "DataBase" and "Database" (both
// spellings are in use) are one section; QSettings alone would keep two. A
// section name may hold "\" to name a section below another
// ("SQLEditor\History"). Keys are kept as written.
//
// Reads are typed and give the caller's default when the key is missing or its
// value does not read as that type. A value written is read back at once; it
// reaches the file on Sync or when the store goes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QString>
#include <QVariant>

class QSettings;

namespace qln {

class SettingsStore {
 public:
  // The user's store: IniFormat, user scope, organisation "Tessaly", application "Quillon".
  SettingsStore();
  // An INI file of the caller's choice, with the same rules.
  explicit SettingsStore(const QString& iniFileName);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  QString FileName() const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  int ReadInteger(std::string_view section, std::string_view key, int def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int value);
  void WriteBool(std::string_view section, std::string_view key, bool value);

  bool ValueExists(std::string_view section, std::string_view key) const;
  // The keys of a section, in the store's order; empty when there is no such section.
  std::vector<std::string> SectionKeys(std::string_view section) const;
  // Removes a section with its keys and the sections below it, in every spelling.
  void EraseSection(std::string_view section);

  // Writes pending changes to the file now (they are written at the latest when
  // the store is destroyed).
  void Sync();

 private:
  // The QSettings group paths that spell the section, each level matched without
  // regard to case; the first is where writes go. A section not yet in the file
  // gives its own spelling alone.
  std::vector<QString> GroupsOf(std::string_view section) const;
  // The full key of the first spelling that holds the key; empty when none does.
  QString FindKey(std::string_view section, std::string_view key) const;
  QString WriteKey(std::string_view section, std::string_view key) const;
  // Sets the key's value unless the store holds that value already.
  void Put(std::string_view section, std::string_view key, const QVariant& value);

  std::unique_ptr<QSettings> settings_;  // owned
};

}  // namespace qln
