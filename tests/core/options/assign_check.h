// Checks that Assign carries every value: each mutator changes one value of a
// fresh object; the copy made by Assign must then equal the changed object
// (operator== compares every member, nested options included).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qln::test {

template <typename T>
using Mutator = std::pair<std::string, std::function<void(T&)>>;

template <typename T>
void ExpectEveryValueSurvivesAssign(const std::vector<Mutator<T>>& mutators) {
  T all;
  for (const auto& [name, mutate] : mutators) {
    SCOPED_TRACE(name);
    T src;
    mutate(src);
    mutate(all);
    ASSERT_FALSE(src == T{}) << "the mutator changes nothing";
    T dst;
    dst.Assign(src);
    EXPECT_TRUE(dst == src);
  }
  T dst;
  dst.Assign(all);
  EXPECT_TRUE(dst == all) << "all values at once";
}

}  // namespace qln::test
