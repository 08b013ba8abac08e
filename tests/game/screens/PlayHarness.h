#pragma once
// The tests' fixture over the play scene: a fresh scene for each test, compiler errors and
// missing objects as test failures.

#include <gtest/gtest.h>

#include "PlayScene.h"

namespace play_test {

class PlayHarness : public ::testing::Test, public PlayScene {
 protected:
  void SetUp() override { ASSERT_TRUE(open()) << gl.error(); }
  void TearDown() override { close(); }

  void loadDatums(const std::string& yaml) {
    std::vector<std::string> errors = compileAndLoad(yaml);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    ASSERT_TRUE(errors.empty());
  }

  template <class T>
  Ref<T> get(const std::string& name) const {
    Ref<T> found = find<T>(name);
    if (!found) ADD_FAILURE() << "no object " << name;
    return found;
  }
};

}  // namespace play_test
