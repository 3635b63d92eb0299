// The keyed store: first-wins insertion, update only of present keys,
// exact case-sensitive keys in UTF-16 order.
#include <gtest/gtest.h>

#include "base/Text.h"
#include "installer/config/MapParameter.h"

using namespace selvane;

// Insert refuses a key that is present and Update one that is absent, each reporting it by
// returning false. Set adds the absent key here.
TEST(MapParameter, InsertKeepsTheFirstValueAndUpdateAddsNothing) {
  MapParameter<UString, UString> m;
  EXPECT_TRUE(m.Insert(u"Key", u"one"));
  EXPECT_FALSE(m.Insert(u"Key", u"two"));
  EXPECT_EQ(m.Get(u"Key"), u"one");
  EXPECT_FALSE(m.Update(u"Other", u"x"));
  EXPECT_FALSE(m.Contains(u"Other"));
  EXPECT_TRUE(m.Update(u"Key", u"three"));
  m.Set(u"New", u"n");
  EXPECT_EQ(*m.Find(u"Key"), u"three");
  EXPECT_EQ(m.Count(), 2u);
  m.Remove(u"New");
  EXPECT_EQ(m.FindValue(u"New"), nullptr);
  EXPECT_TRUE(m.Clear());
  EXPECT_EQ(m.Count(), 0u);
}

TEST(MapParameter, KeysAreCaseSensitiveAndOrderedByCodeUnit) {
  MapParameter<UString, UString> m;
  m.Set(u"b", u"1");
  m.Set(u"B", u"2");
  m.Set(u"\u00e9", u"3");
  m.Set(u"a", u"4");
  EXPECT_EQ(m.Get(u"b"), u"1");
  EXPECT_EQ(m.Get(u"B"), u"2");
  // Get answers an absent key with an empty value, so only Contains or a find call tells it from a
  // stored empty string.
  EXPECT_EQ(m.Get(u"A"), u"");
  UString order;
  // Code units run B 0x42, a 0x61, b 0x62, é 0xE9, which differs from the insertion order b, B, é,
  // a.
  for (const auto &e : m) order += e.first;
  EXPECT_EQ(order, u"Bab\u00e9");
}

TEST(MapParameter, PointerMapGivesNullForAbsentKeys) {
  int x = 0;
  MapParameter<UString, int *> m;
  m.Insert(u"x", &x);
  EXPECT_EQ(m.Get(u"x"), &x);
  EXPECT_EQ(m.Get(u"y"), nullptr);
}
