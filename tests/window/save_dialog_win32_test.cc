// The list of file types as the common Save dialog takes it.
#include "settings_window/save_dialog_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "output_files/texts.h"

namespace {

// Runs ToCommonDialogFilter on each row of a table and compares the whole wide string, embedded
// NULs included, with the one typed out beside it.
struct FilterCase {
  const char* name;
  std::string filter;
  std::wstring expected;
};

class FilterTest : public testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, EveryPartEndsInANulAndTheListInOneMore) {
  EXPECT_EQ(ToCommonDialogFilter(GetParam().filter), GetParam().expected);
}

using namespace std::string_literals;

// The s suffix takes the length from the literal itself. Without it the std::wstring would be
// built from a bare pointer and end at the first NUL, so "ProgramTypes" would expect only "All
// Files (*.*)".
INSTANTIATE_TEST_SUITE_P(
    Types, FilterTest,
    testing::Values(FilterCase{"ProgramTypes", std::string(texts::kSaveFilter),
                               L"All Files (*.*)\0*.*\0Macro Files (*.bas)\0*.bas\0"
                               L"Text Files (*.txt)\0*.txt\0\0"s},
                    FilterCase{"BeyondAscii", "Makros \xC3\xA9 \xC3\x9F \xE6\xBC\xA2|*.bas",
                               L"Makros \u00E9 \u00DF \u6F22\0*.bas\0\0"s},
                    FilterCase{"Empty", "", L"\0\0"s}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

}  // namespace
