#include "zxbasic/notations/notations.h"

#include <gtest/gtest.h>

namespace notations {
namespace {

TEST(NotationNames, EachNameReadsBack) {
  for (Notation notation : AllNotations())
    EXPECT_EQ(NotationFromName(NotationName(notation)), notation);
  EXPECT_EQ(NotationFromName("T2P"), Notation::kT2P);
  EXPECT_EQ(NotationFromName("t2"), std::nullopt);
  EXPECT_EQ(NotationFromName(""), std::nullopt);
}

}  // namespace
}  // namespace notations
