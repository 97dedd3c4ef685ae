#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/lists.h"

namespace {

std::vector<std::string> deleted;

struct item_c : virtual_dl_item_c<item_c> {
  explicit item_c(const char *name) : virtual_dl_item_c<item_c>(name) {}
  ~item_c() override { deleted.push_back(GetName()); }
};

TEST(Lists, AppendRemoveFindAndDeleteFromTheTail) {
  deleted.clear();
  {
    virtual_dl_node_c<item_c> list;
    item_c *a = new item_c("Alpha"), *b = new item_c("beta"), *c = new item_c("Gamma");
    list.Append(a);
    list.Append(b);
    list.Append(c);
    list.Append(new item_c("BETA"));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Find("BETA"), b); // first of two equal names, from the head
    EXPECT_EQ(list.Find("gamma"), c);
    EXPECT_EQ(list.Find("delta"), nullptr);

    list.Remove(b);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(a->Next(), c);
    EXPECT_EQ(c->Prev(), a);
    delete b;
    list.Remove(a);
    EXPECT_EQ(list.Head(), c);
    EXPECT_EQ(c->Prev(), nullptr);
    list.Append(a);
    EXPECT_EQ(list.Tail(), a);
  }
  EXPECT_EQ(deleted, (std::vector<std::string>{"beta", "Alpha", "BETA", "Gamma"}));
}

TEST(Strings, CaseInsensitiveOnlyForAsciiLetters) {
  EXPECT_TRUE(EqualsNoCase("WaitFor", "waitfor"));
  EXPECT_TRUE(EqualsNoCase("MP3_PLAYER", "mp3_player"));
  EXPECT_FALSE(EqualsNoCase("Wait", "WaitFor"));
  EXPECT_FALSE(EqualsNoCase("a[", "A{")); // '[' and '{' differ by 0x20 but are not letters
  EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));
}

TEST(Strings, OwnedCopyOrSharedEmptyText) {
  char source[] = "name";
  string_c s(source);
  source[0] = 'x';
  EXPECT_STREQ(s, "name");
  string_c none;
  string_c also_none(nullptr);
  EXPECT_STREQ(none, "");
  EXPECT_EQ(none.Get(), also_none.Get()); // one shared empty text
  string_c copy = s;
  EXPECT_NE(copy.Get(), s.Get());
  EXPECT_STREQ(copy, "name");
}

} // namespace
