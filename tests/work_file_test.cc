// The work file: made or emptied at start, written line by line, held by
// one running copy at a time.
#include "output_files/work_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "output_files/file_error.h"
#include "output_files/native_file.h"
#include "output_files/texts.h"
#include "tests/support/golden.h"
#include "tests/support/system_reasons.h"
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
  EXPECT_TRUE(fs::exists(Utf8Path(workPath)));
  WriteFileBytes(workPath, "an earlier run's macro\r\n");
  WorkFile emptied(workPath);
  EXPECT_EQ(fs::file_size(Utf8Path(workPath)), 0u);
}

// The file is binary: in a text-mode file on Windows "\n" would become CR LF
// and a Ctrl-Z would end what can be read back.
TEST_F(WorkFileTest, LinesAreWrittenWithCrLfAndNoOtherByteChanged) {
  {
    WorkFile work(workPath);
    work.WriteLine("first", " second");
    work.WriteLine("");
    work.WriteLine(" ");
    work.WriteLine("lone\nline feed", "\x1a after Ctrl-Z");
    work.WriteLine(std::string(300, 'x'));  // longer than any line of the macro
    work.Close();
  }
  EXPECT_EQ(ReadFileBytes(workPath),
            "first second\r\n\r\n \r\nlone\nline feed\x1a after Ctrl-Z\r\n" +
                std::string(300, 'x') + "\r\n");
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
    // A lock tells that some program holds the file, not which one.
    EXPECT_EQ(std::string(failure.what()),
              "Cannot open the work file \"" + workPath + "\": another program is using it");
  }
  // Read once the lock is gone: on Windows it keeps out every other reader.
  first.Close();
  EXPECT_EQ(ReadFileBytes(workPath), "the first copy's macro\r\n");
}

TEST_F(WorkFileTest, AWorkFileHeldInTheProgramFolderStopsOnlyTheOwnersSecondCopy) {
  WorkFile first(workPath);
  first.WriteLine("the first copy's macro");
  first.Flush();
  std::string folderPath;
  std::string name;
  native_file::SplitPath(workPath, folderPath, name);
  auto programFolder = std::make_shared<const native_file::HeldFolder>(folderPath);
  std::string why;
#ifdef _WIN32
  // The system does not say whose copy holds it: her files go to her own folder.
  EXPECT_EQ(WorkFile::InProgramFolder(workPath, programFolder, why), nullptr);
  EXPECT_EQ(why, texts::kOpenToOthers);
#else
  // Only she and root may open her work file: a copy of hers holds it.
  EXPECT_THROW(WorkFile::InProgramFolder(workPath, programFolder, why), FileError);
#endif
  first.Close();
  EXPECT_EQ(ReadFileBytes(workPath), "the first copy's macro\r\n");
}

TEST_F(WorkFileTest, OpenFailsInAMissingFolderNamingPathAndReason) {
  const std::string path = folder.File("missing/MySettings.dat");
  try {
    WorkFile work(path);
    FAIL();
  } catch (const FileError& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "Cannot open the work file \"" + path + "\": " + system_reasons::MissingFolder());
  }
}

}  // namespace
