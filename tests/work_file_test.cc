#include "output_files/work_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "output_files/delivery.h"
#include "output_files/file_error.h"
#include "tests/support/golden.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class WorkFileTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::string workPath = folder.File("MySettings.dat");
};

TEST_F(WorkFileTest, OpeningCreatesTheFileOrEmptiesAnEarlierOne) {
  { WorkFile created(workPath); }
  EXPECT_TRUE(fs::exists(workPath));
  WriteFileBytes(workPath, "an earlier run's macro\r\n");
  WorkFile emptied(workPath);
  EXPECT_EQ(fs::file_size(workPath), 0u);
}

TEST_F(WorkFileTest, LinesAreWrittenWithCrLfAndNothingBetweenPieces) {
  {
    WorkFile work(workPath);
    work.WriteLine("first", " second");
    work.WriteLine("");
    work.WriteLine(" ");
    work.WriteLine(std::string(300, 'x'));  // longer than any line of the macro
    work.Close();
  }
  EXPECT_EQ(ReadFileBytes(workPath), "first second\r\n\r\n \r\n" + std::string(300, 'x') + "\r\n");
}

TEST_F(WorkFileTest, ASecondOpenerOfTheSameFileFailsWithoutEmptyingIt) {
  WorkFile first(workPath);
  first.WriteLine("the first copy's macro");
  first.Flush();
  try {
    WorkFile second(workPath);
    FAIL() << "the second open succeeded";
  } catch (const FileError& failure) {
    EXPECT_NE(std::string(failure.what()).find(workPath), std::string::npos) << failure.what();
    EXPECT_NE(std::string(failure.what()).find("another running copy"), std::string::npos)
        << failure.what();
  }
  EXPECT_EQ(ReadFileBytes(workPath), "the first copy's macro\r\n");
}

TEST_F(WorkFileTest, OpenFailsInAMissingFolderNamingPathAndReason) {
  const std::string path = folder.File("missing/MySettings.dat");
  try {
    WorkFile work(path);
    FAIL();
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Cannot open the work file \"" + path + "\": No such file or directory");
  }
}

TEST_F(WorkFileTest, AFullDiskFailsTheWriteOrTheFlush) {
  fs::create_symlink("/dev/full", workPath);
  WorkFile work(workPath);
  EXPECT_THROW(
      {
        for (int i = 0; i < 1000; ++i) work.WriteLine(std::string(100, 'x'));
        work.Flush();
      },
      FileError);
}

class DeliveryTest : public WorkFileTest {
 protected:
  // A work file holding a small macro, ready for delivery.
  WorkFile& Work() {
    work_ = std::make_unique<WorkFile>(workPath);
    work_->WriteLine("Sub Main");
    work_->WriteLine("End Sub");
    return *work_;
  }
  const std::string macro = "Sub Main\r\nEnd Sub\r\n";
  std::unique_ptr<WorkFile> work_;
};

TEST_F(DeliveryTest, ReplacesTheDestinationAndKeepsTheWorkFile) {
  const std::string destination = folder.File("MySettings.bas");
  WriteFileBytes(destination, "old");
  DeliverMacro(Work(), destination);
  EXPECT_EQ(ReadFileBytes(destination), macro);
  EXPECT_EQ(ReadFileBytes(workPath), macro);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
}

TEST_F(DeliveryTest, AReplacedDestinationKeepsItsPermissions) {
  const std::string destination = folder.File("shared.bas");
  WriteFileBytes(destination, "old");
  fs::permissions(destination, fs::perms(0640));
  DeliverMacro(Work(), destination);
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::mask, fs::perms(0640));
}

TEST_F(DeliveryTest, ANewDestinationGetsTheUsualPermissions) {
  const std::string destination = folder.File("new.bas");
  const mode_t mask = umask(022);
  DeliverMacro(Work(), destination);
  umask(mask);
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::mask, fs::perms(0644));
}

TEST_F(DeliveryTest, ALinkGoesOnLeadingToTheMacro) {
  const std::string target = folder.File("target.bas");
  const std::string link = folder.File("link.bas");
  WriteFileBytes(target, "old");
  fs::create_symlink(target, link);
  DeliverMacro(Work(), link);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target), macro);
}

TEST_F(DeliveryTest, TheWorkFileItselfAsDestinationKeepsTheMacro) {
  DeliverMacro(Work(), workPath);
  EXPECT_EQ(ReadFileBytes(workPath), macro);
}

// Failures leave the destination as it was and say which path and why.
struct FailureCase {
  const char* name;
  std::function<std::string(const TempFolder&)> prepare;  // gives the destination
  const char* reason;
};

const FailureCase kFailureCases[] = {
    {"missing_folder", [](const TempFolder& f) { return f.File("no/such/folder/x.bas"); },
     "No such file or directory"},
    {"read_only_file",
     [](const TempFolder& f) {
       WriteFileBytes(f.File("ro.bas"), "earlier");
       fs::permissions(f.File("ro.bas"), fs::perms(0444));
       return f.File("ro.bas");
     },
     "the file is read-only"},
    {"directory",
     [](const TempFolder& f) {
       fs::create_directory(f.File("dir.bas"));
       return f.File("dir.bas");
     },
     "Is a directory"},
    {"name_too_long", [](const TempFolder& f) { return f.File(std::string(300, 'n') + ".bas"); },
     "File name too long"},
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class DeliveryFailure : public DeliveryTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DeliveryFailure, LeavesTheDestinationAsItWas) {
  const std::string destination = GetParam().prepare(folder);
  std::error_code error;
  const bool existed = fs::exists(destination, error);
  const std::string before = existed ? ReadFileBytes(destination) : "";
  try {
    DeliverMacro(Work(), destination);
    FAIL() << "delivery succeeded";
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Cannot write the macro to \"" + destination + "\": " + GetParam().reason);
  }
  EXPECT_EQ(fs::exists(destination, error), existed);
  if (existed && fs::is_regular_file(destination, error)) {
    EXPECT_EQ(ReadFileBytes(destination), before);
  }
  // Nothing but the work file and what the case made is left behind.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tarnwick-"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Destinations, DeliveryFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
