// The permissions a replacement gets, worked out without a file: the mode
// of a replacement of a file of the user's and of another's, the group bits
// that stand in for an access list that cannot be kept, and what a folder's
// default access list gives a new file. The expected values are typed out
// from the rules the manual promises; the root tests of a shared group
// folder check what the system makes of them.
#include "output_files/permissions_posix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tags of an access list's entries, as the kernel numbers them.
constexpr std::uint16_t kOwner = 0x01;
constexpr std::uint16_t kNamedUser = 0x02;
constexpr std::uint16_t kGroup = 0x04;
constexpr std::uint16_t kNamedGroup = 0x08;
constexpr std::uint16_t kMask = 0x10;
constexpr std::uint16_t kOthers = 0x20;
constexpr std::uint32_t kNoId = 0xffffffff;

struct Entry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id = kNoId;
};

/// The bytes of an access list: version 2, then each entry, little-endian.
std::string List(const std::vector<Entry>& entries) {
  std::string bytes{'\x02', '\0', '\0', '\0'};
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  for (const Entry& entry : entries) {
    put(entry.tag, 2);
    put(entry.permissions, 2);
    put(entry.id, 4);
  }
  return bytes;
}

std::string Octal(mode_t mode) {
  char text[16];
  std::snprintf(text, sizeof text, "0%o", static_cast<unsigned>(mode));
  return text;
}

// ---- A file of the user's, or any file for root: its own permissions

struct ReplacementCase {
  const char* name;
  mode_t mode;  // of the replaced file
  bool groupKept;
  bool ownerKept;
  std::optional<std::string> accessList;  // of the replaced file
  mode_t expected;
};

const ReplacementCase kReplacementCases[] = {
    {"usual_mode", 0644, true, true, std::nullopt, 0644},
    {"open_to_its_group", 0664, true, true, std::nullopt, 0664},
    {"closed_to_all_but_the_owner", 0600, true, true, std::nullopt, 0600},
    {"set_group_id_and_sticky_kept", 03754, true, true, std::nullopt, 03754},
    {"set_user_id_kept_with_the_owner", 04755, true, true, std::nullopt, 04755},
    {"set_user_id_lost_with_the_owner", 04755, true, false, std::nullopt, 0755},
    {"a_group_she_is_not_in_gets_no_rights", 0664, false, true, std::nullopt, 0604},
    {"a_group_she_is_not_in_loses_set_group_id", 02775, false, true, std::nullopt, 0705},
    {"neither_owner_nor_group", 06775, false, false, std::nullopt, 0705},
    // The group bits of a file with an access list are its mask: should the
    // list not be kept, they become the owning group's own entry, within the
    // mask.
    {"list_group_entry_not_the_mask", 0674, true, true,
     List({{kOwner, 6}, {kNamedUser, 7, 1001}, {kGroup, 4}, {kMask, 7}, {kOthers, 4}}), 0644},
    {"list_mask_narrower_than_the_group_entry", 0644, true, true,
     List({{kOwner, 6}, {kGroup, 6}, {kNamedGroup, 6, 1002}, {kMask, 4}, {kOthers, 4}}), 0644},
    {"list_group_entry_within_a_wider_mask", 0660, true, true,
     List({{kOwner, 6}, {kGroup, 2}, {kMask, 6}, {kOthers, 0}}), 0620},
    {"list_without_a_mask", 0664, true, true, List({{kOwner, 6}, {kGroup, 6}, {kOthers, 4}}), 0664},
    {"list_without_an_owning_group_entry", 0674, true, true,
     List({{kOwner, 6}, {kMask, 7}, {kOthers, 4}}), 0604},
    {"list_never_widens_the_mode", 0604, true, true,
     List({{kOwner, 6}, {kGroup, 7}, {kMask, 7}, {kOthers, 4}}), 0604},
    {"list_and_a_group_she_is_not_in", 0674, false, true,
     List({{kOwner, 6}, {kGroup, 4}, {kMask, 7}, {kOthers, 4}}), 0604},
};

void PrintTo(const ReplacementCase& c, std::ostream* out) {
  *out << c.name;
}

class ReplacementMode : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacementMode, IsTheOldFilesWithinWhatMayBeKept) {
  const ReplacementCase& c = GetParam();
  EXPECT_EQ(Octal(permissions::ReplacementMode(c.mode, c.groupKept, c.ownerKept, c.accessList)),
            Octal(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Rows, ReplacementMode, ::testing::ValuesIn(kReplacementCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplacementAccessList, IsTheOldOneWithoutTheOwningGroupsRightsWhenTheGroupIsNotKept) {
  const std::string list = List({{kOwner, 6},
                                 {kNamedUser, 6, 1001},
                                 {kGroup, 6},
                                 {kNamedGroup, 4, 1002},
                                 {kMask, 6},
                                 {kOthers, 4}});
  EXPECT_EQ(permissions::ReplacementAccessList(list, true), list);
  EXPECT_EQ(permissions::ReplacementAccessList(list, false), List({{kOwner, 6},
                                                                   {kNamedUser, 6, 1001},
                                                                   {kGroup, 0},
                                                                   {kNamedGroup, 4, 1002},
                                                                   {kMask, 6},
                                                                   {kOthers, 4}}));
}

// ---- Whose permissions a replacement takes

TEST(TakesTheReplacedFilesOwn, OnlyOfTheUsersOwnFileOrForRoot) {
  struct Row {
    uid_t owner;
    uid_t user;
    bool own;
  };
  for (const Row& row : {Row{1000, 1000, true}, Row{1001, 1000, false}, Row{0, 1000, false},
                         Row{1001, 0, true}, Row{0, 0, true}}) {
    EXPECT_EQ(permissions::TakesTheReplacedFilesOwn(row.owner, row.user), row.own)
        << "a file of " << row.owner << " replaced by " << row.user;
  }
}

// ---- What a new file of the user's gets: for a new name, or in place of
// another's file within that file's mode

TEST(NewFileMode, IsWhatAFileMadeWith0666GetsWithinTheLimit) {
  struct Row {
    mode_t limit;
    mode_t expected;
  };
  for (const Row& row : {Row{0777, 0666}, Row{0666, 0666}, Row{0644, 0644}, Row{0600, 0600},
                         Row{0755, 0644}, Row{04775, 0664}, Row{0, 0}}) {
    EXPECT_EQ(Octal(permissions::NewFileMode(row.limit)), Octal(row.expected))
        << "within " << Octal(row.limit);
  }
}

struct DefaultListCase {
  const char* name;
  std::string defaultList;  // of the folder
  mode_t mode;              // asked for
  std::optional<std::string> expected;
};

const DefaultListCase kDefaultListCases[] = {
    // The mask, not the owning group's entry, takes the group bits; the
    // named entries stay as the folder's list has them.
    {"with_a_mask",
     List({{kOwner, 7}, {kNamedUser, 7, 1001}, {kGroup, 7}, {kMask, 7}, {kOthers, 5}}), 0666,
     List({{kOwner, 6}, {kNamedUser, 7, 1001}, {kGroup, 7}, {kMask, 6}, {kOthers, 4}})},
    {"without_a_mask", List({{kOwner, 7}, {kGroup, 7}, {kOthers, 7}}), 0644,
     List({{kOwner, 6}, {kGroup, 4}, {kOthers, 4}})},
    {"within_anothers_mode_0640",
     List({{kOwner, 7}, {kNamedGroup, 7, 1002}, {kGroup, 7}, {kMask, 7}, {kOthers, 7}}), 0640,
     List({{kOwner, 6}, {kNamedGroup, 7, 1002}, {kGroup, 7}, {kMask, 4}, {kOthers, 0}})},
    {"never_wider_than_the_list", List({{kOwner, 6}, {kGroup, 0}, {kMask, 4}, {kOthers, 0}}), 0666,
     List({{kOwner, 6}, {kGroup, 0}, {kMask, 4}, {kOthers, 0}})},
    // No list to go by: the new file gets the mode less the umask.
    {"an_empty_list", List({}), 0666, std::nullopt},
    {"a_list_cut_short", List({{kOwner, 7}}).substr(0, 9), 0666, std::nullopt},
    {"no_list", "", 0666, std::nullopt},
};

void PrintTo(const DefaultListCase& c, std::ostream* out) {
  *out << c.name;
}

class NewFileAccessList : public ::testing::TestWithParam<DefaultListCase> {};

TEST_P(NewFileAccessList, IsTheFoldersDefaultListWithinTheModeAskedFor) {
  const DefaultListCase& c = GetParam();
  EXPECT_EQ(permissions::NewFileAccessList(c.defaultList, c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, NewFileAccessList, ::testing::ValuesIn(kDefaultListCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
