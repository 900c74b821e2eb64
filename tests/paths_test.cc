/*
 * Checks how JoinFolderPath puts a folder and a name together, from a table in which each row
 * brings its own separator, so that the Windows and the Linux rows run on either system.
 */
#include "output_files/paths.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
  const char* folder;
  const char* name;
  char separator;
  const char* expected;
};

class JoinFolderPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(JoinFolderPathTest, JoinsWithExactlyOneSeparator) {
  const PathCase& c = GetParam();
  EXPECT_EQ(JoinFolderPath(c.folder, c.name, c.separator), c.expected);
}

// A folder that ends in its row's separator gets no second one: "C:\" gives "C:\MySettings.dat".
// An empty name still leaves the separator, so "/t" gives "/t/".
INSTANTIATE_TEST_SUITE_P(
    Paths, JoinFolderPathTest,
    ::testing::Values(PathCase{"C:\\Tools", "MySettings.dat", '\\', "C:\\Tools\\MySettings.dat"},
                      PathCase{"C:\\", "MySettings.dat", '\\', "C:\\MySettings.dat"},
                      PathCase{"/opt/tarnwick", "MySettings.bas", '/',
                               "/opt/tarnwick/MySettings.bas"},
                      PathCase{"/", "MySettings.bas", '/', "/MySettings.bas"},
                      // The other platform's separator is an ordinary character.
                      PathCase{"/odd\\", "x", '/', "/odd\\/x"},
                      PathCase{"C:\\Tools/", "x", '\\', "C:\\Tools/\\x"},
                      // Neither part is normalised.
                      PathCase{"/a//b/./c", " spaced name ", '/', "/a//b/./c/ spaced name "},
                      PathCase{"/t", "", '/', "/t/"}));

}  // namespace
