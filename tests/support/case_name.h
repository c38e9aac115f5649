// The name generator of every parameterised suite: each case carries a `name` that says
// what it tests, and that name ends the test's name (CTest lists it, `-R` picks it).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vostrika::testing {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& testCase) const {
    return testCase.param.name;
  }
};

}  // namespace vostrika::testing
