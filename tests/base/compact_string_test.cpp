/*
 * Checks that cCompactString is one pointer wide, keeps texts with embedded NULs plus a
 * terminating NUL, streams its text, and keeps or empties its text correctly across copies, moves,
 * self-assignment and assignment from its own parts.
 */
#include "base/compact_string.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

TEST(CompactString, HoldsTextsWithTheirNulsAndTakesOnePointer) {
  EXPECT_EQ(sizeof(cCompactString), sizeof(void*));
  cCompactString s;
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s.c_str(), "");
  const std::string texts[] = {"a", "bgm\\Title.ogg", std::string("x\0y", 3), std::string(300, 'q')};
  for (const std::string& t : texts) {
    s = t;
    EXPECT_EQ(s.size(), t.size());
    EXPECT_EQ(s, t);
    EXPECT_EQ(s.c_str()[t.size()], '\0');
  }
  s = "";
  EXPECT_TRUE(s.empty());
  std::ostringstream os;
  os << cCompactString(std::string_view("abc"));
  EXPECT_EQ(os.str(), "abc");
}

TEST(CompactString, CopiesMovesAndAssignmentsFromItselfKeepTheText) {
  cCompactString a(std::string_view("hello world"));
  cCompactString b = a;
  EXPECT_EQ(b, a);
  // A copy owns a separate buffer.
  EXPECT_NE(b.data(), a.data());
  cCompactString c = std::move(b);
  EXPECT_EQ(c, "hello world");
  // The moved-from string is left empty.
  EXPECT_TRUE(b.empty());
  // Parts of its own text, which the assignment frees.
  c = c.view().substr(6);
  EXPECT_EQ(c, "world");
  c.assign(c.data() + 1, 3);
  EXPECT_EQ(c, "orl");
  const cCompactString& self = c;
  c = self;
  EXPECT_EQ(c, "orl");
  c.clear();
  EXPECT_TRUE(c.empty());
  a = std::move(c);
  EXPECT_TRUE(a.empty());
}
