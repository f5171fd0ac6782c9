/*
 * Holds the known passwords under one mutex and replaces them in the text passed in. Add keeps the
 * list free of duplicates and sorted by length, and ApplyInPlace runs MaskOne over the text once
 * for each entry in that order.
 */
#include "app/core/secret_mask.h"

#include <algorithm>

#include "rtl/text.h"

namespace qln {

namespace {

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// Replaces the standing occurrences of one secret from `from` on.
void MaskOne(std::string& text, std::string_view secret, std::size_t from) {
  std::size_t pos = from;
  while ((pos = text.find(secret, pos)) != std::string::npos) {
    const std::size_t end = pos + secret.size();
    const bool starts_word = pos == from || !IsWordChar(text[pos - 1]) || !IsWordChar(secret.front());
    const bool ends_word = end == text.size() || !IsWordChar(text[end]) || !IsWordChar(secret.back());
    if (starts_word && ends_word) {
      text.replace(pos, secret.size(), TSecretMask::kMask);
      pos += TSecretMask::kMask.size();
    } else {
      // One step on, not a whole length, so an overlapping hit is still found: for the secret "a
      // a" in "xa a a", the hit at 1 fails and the one at 3 is masked.
      ++pos;
    }
  }
}

}  // namespace

void TSecretMask::Add(std::string_view secret) {
  if (secret.empty()) return;
  std::lock_guard lock(mutex_);
  const auto add = [this](std::string s) {
    if (std::find(secrets_.begin(), secrets_.end(), s) != secrets_.end()) return;
    secrets_.push_back(std::move(s));
  };
  add(std::string(secret));
  if (secret.find('\'') != std::string_view::npos) add(ReplaceAll(secret, "'", "''"));
  // With "abc" ahead of "abc-1", the text "abc-1" would become "*****-1" and show its tail.
  std::stable_sort(secrets_.begin(), secrets_.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string TSecretMask::Apply(std::string_view text) const {
  std::string out(text);
  ApplyInPlace(out);
  return out;
}

void TSecretMask::ApplyInPlace(std::string& text, std::size_t from) const {
  std::lock_guard lock(mutex_);
  for (const std::string& secret : secrets_) MaskOne(text, secret, from);
}

}  // namespace qln
