// String resources of a resource-only library, read the way the export reads the simulator's
// Language.dll: as UTF-8, since the text names a folder, and cut between characters.
#include <gtest/gtest.h>

#include "platform/library.h"

namespace {

TEST(ResourceStrings, AreUtf8AndCutBetweenCharacters) {
    platform::LibraryHandle strings = platform::openResourceLibrary("tavisk_test_strings.dll");
    ASSERT_NE(strings, nullptr);
    char text[260];
    ASSERT_TRUE(platform::libraryString(strings, 101, text, sizeof text));
    EXPECT_STREQ(text, "Plans de vol \xC3\xA9t\xC3\xA9");
    // Three two-byte characters in room for five bytes: two of them, not half of the third.
    char small[6];
    ASSERT_TRUE(platform::libraryString(strings, 102, small, sizeof small));
    EXPECT_STREQ(small, "\xD0\x96\xD0\x96");
    EXPECT_FALSE(platform::libraryString(strings, 103, text, sizeof text));
    EXPECT_STREQ(text, "");
    platform::closeLibrary(strings);
}

}  // namespace
