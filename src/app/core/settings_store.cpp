#include "app/core/settings_store.h"

#include <algorithm>

#include <QSettings>
#include <QStringList>

#include "app/core/qt_text.h"

namespace qln {

namespace {

// The levels of a section name: "SQLEditor\History" is "SQLEditor" then "History".
QStringList SectionLevels(std::string_view section) {
  QStringList levels = ToQString(section).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  for (QString& level : levels) level.replace(QLatin1Char('/'), QLatin1Char('_'));  // "/" would nest in QSettings
  return levels;
}

QString KeyName(std::string_view key) {
  QString k = ToQString(key);
  k.replace(QLatin1Char('\\'), QLatin1Char('_')).replace(QLatin1Char('/'), QLatin1Char('_'));
  return k;
}

}  // namespace

SettingsStore::SettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Quillon")) {}

SettingsStore::SettingsStore(const QString& iniFileName)
    : settings_(std::make_unique<QSettings>(iniFileName, QSettings::IniFormat)) {}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::FileName() const {
  return settings_->fileName();
}

std::vector<QString> SettingsStore::GroupsOf(std::string_view section) const {
  // Walks level by level: every existing group whose name equals the level
  // without regard to case, in the store's order; a level that no group spells
  // is taken as written.
  std::vector<QString> paths{QString()};
  for (const QString& level : SectionLevels(section)) {
    std::vector<QString> next;
    for (const QString& path : paths) {
      settings_->beginGroup(path);
      const QStringList children = settings_->childGroups();
      settings_->endGroup();
      const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
      for (const QString& child : children)
        if (child.compare(level, Qt::CaseInsensitive) == 0) next.push_back(prefix + child);
    }
    if (next.empty()) {
      const QString& first = paths.front();
      next.push_back(first.isEmpty() ? level : first + QLatin1Char('/') + level);
    }
    paths = std::move(next);
  }
  return paths;
}

QString SettingsStore::FindKey(std::string_view section, std::string_view key) const {
  const QString name = KeyName(key);
  for (const QString& group : GroupsOf(section)) {
    const QString full = group.isEmpty() ? name : group + QLatin1Char('/') + name;
    if (settings_->contains(full)) return full;
  }
  return {};
}

QString SettingsStore::WriteKey(std::string_view section, std::string_view key) const {
  const QString found = FindKey(section, key);
  if (!found.isEmpty()) return found;
  const QString group = GroupsOf(section).front();
  const QString name = KeyName(key);
  return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

std::string SettingsStore::ReadString(std::string_view section, std::string_view key,
                                      std::string_view def) const {
  const QString full = FindKey(section, key);
  if (full.isEmpty()) return std::string(def);
  return settings_->value(full).toString().toStdString();
}

int SettingsStore::ReadInteger(std::string_view section, std::string_view key, int def) const {
  const QString full = FindKey(section, key);
  if (full.isEmpty()) return def;
  bool ok = false;
  const int value = settings_->value(full).toString().trimmed().toInt(&ok);
  return ok ? value : def;
}

bool SettingsStore::ReadBool(std::string_view section, std::string_view key, bool def) const {
  const QString full = FindKey(section, key);
  if (full.isEmpty()) return def;
  const QString text = settings_->value(full).toString().trimmed();
  if (text.compare("true", Qt::CaseInsensitive) == 0) return true;
  if (text.compare("false", Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const int number = text.toInt(&ok);  // a store written elsewhere may hold 1 and 0
  return ok ? number != 0 : def;
}

void SettingsStore::Put(std::string_view section, std::string_view key, const QVariant& value) {
  const QString full = WriteKey(section, key);
  // A value the store holds already, in the same text, is not set again: a
  // store without changes is not written back (every comparison saves the
  // settings, and a write locks the file and flushes it to the disk).
  // The store reads a plain value back as text, a number or a truth value; a
  // missing key reads as no value at all.
  const QVariant held = settings_->value(full);
  const int type = held.typeId();
  const bool plain = type == QMetaType::QString || type == QMetaType::Bool || type == QMetaType::Int ||
                     type == QMetaType::LongLong || type == QMetaType::UInt || type == QMetaType::ULongLong;
  if (plain && held.toString() == value.toString()) return;
  settings_->setValue(full, value);
}

void SettingsStore::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  Put(section, key, ToQString(value));
}

void SettingsStore::WriteInteger(std::string_view section, std::string_view key, int value) {
  Put(section, key, value);
}

void SettingsStore::WriteBool(std::string_view section, std::string_view key, bool value) {
  Put(section, key, value);
}

bool SettingsStore::ValueExists(std::string_view section, std::string_view key) const {
  return !FindKey(section, key).isEmpty();
}

std::vector<std::string> SettingsStore::SectionKeys(std::string_view section) const {
  std::vector<std::string> keys;
  for (const QString& group : GroupsOf(section)) {
    settings_->beginGroup(group);
    for (const QString& key : settings_->childKeys()) {
      std::string k = key.toStdString();
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) keys.push_back(std::move(k));
    }
    settings_->endGroup();
  }
  return keys;
}

void SettingsStore::EraseSection(std::string_view section) {
  // An empty group would name the whole store.
  for (const QString& group : GroupsOf(section))
    if (!group.isEmpty()) settings_->remove(group);
}

void SettingsStore::Sync() {
  settings_->sync();
}

}  // namespace qln
