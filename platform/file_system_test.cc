#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"

namespace platform {
namespace {

using testsupport::directoryNames;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

bool writeText(OutputFile& file, const std::string& text) {
  return file.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

mode_t permissions(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(OutputFile, NothingChangesUnderTheNameUntilCommit) {
  TempDir dir;
  writeFile(dir.file("out.txt"), "old");
  {
    OutputFile file;
    ASSERT_TRUE(file.open(dir.file("out.txt")));
    ASSERT_TRUE(writeText(file, "new text"));
    EXPECT_EQ(readFile(dir.file("out.txt")), "old");
    EXPECT_EQ(directoryNames(dir.path()).size(), 2u);  // the name and one temporary beside it
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(readFile(dir.file("out.txt")), "new text");
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, GivenUpLeavesWhatStoodThere) {
  struct Row { const char* name; bool earlier; bool discardByHand; } rows[] = {
      {"discarded, earlier file kept", true, true},
      {"destroyed, earlier file kept", true, false},
      {"discarded, no file made", false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    if (row.earlier) {
      writeFile(dir.file("out.txt"), "old");
    }
    {
      OutputFile file;
      ASSERT_TRUE(file.open(dir.file("out.txt")));
      ASSERT_TRUE(writeText(file, "new text"));
      if (row.discardByHand) file.discard();
    }
    EXPECT_EQ(directoryNames(dir.path()), row.earlier ? std::vector<std::string>{"out.txt"} : std::vector<std::string>{});
    if (row.earlier) {
      EXPECT_EQ(readFile(dir.file("out.txt")), "old");
    }
  }
}

// A replaced file keeps its permission bits; a new one gets what any new
// file gets, 0666 less the umask.
TEST(OutputFile, PermissionBits) {
  struct Row { const char* name; int earlierMode; mode_t mask; mode_t expected; } rows[] = {
      {"replaced 0640", 0640, 022, 0640},
      {"replaced 0755", 0755, 077, 0755},
      {"replaced 0604", 0604, 0, 0604},
      {"new, umask 022", -1, 022, 0644},
      {"new, umask 027", -1, 027, 0640},
      {"new, umask 0", -1, 0, 0666},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    const std::string name = dir.file("out.txt");
    if (row.earlierMode >= 0) {
      writeFile(name, "old");
      ASSERT_EQ(chmod(name.c_str(), static_cast<mode_t>(row.earlierMode)), 0);
    }
    mode_t saved = umask(row.mask);
    OutputFile file;
    bool opened = file.open(name);
    umask(saved);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(writeText(file, "x"));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(permissions(name), row.expected);
  }
}

// What cannot be written is refused before anything is made.
TEST(OutputFile, RefusedNamesMakeNothing) {
  struct Row { const char* name; const char* link; const char* output; } rows[] = {
      {"a directory", nullptr, "sub"},
      {"a name ending in a slash", nullptr, "new/"},
      {"a folder that does not exist", nullptr, "none/out.txt"},
      {"a link into a folder that does not exist", "none/out.txt", "link"},
      {"a link to itself", "link", "link"},
      {"a link to a directory", "sub", "link"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    if (row.link) {
      ASSERT_EQ(symlink(row.link, dir.file("link").c_str()), 0);
    }
    const std::vector<std::string> before = directoryNames(dir.path());
    OutputFile file;
    EXPECT_FALSE(file.open(dir.file(row.output)));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(directoryNames(dir.path()), before);
    EXPECT_TRUE(directoryNames(dir.file("sub")).empty());
  }
}

// A file the user may not write stays refused, as when outputs were written
// in place, although its folder would let it be replaced. Root may write any
// file, so as root the check runs as another user (65534, "nobody").
TEST(OutputFile, FileTheUserMayNotWriteIsRefused) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string name = dir.file("locked.txt");
  writeFile(name, "old");
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
    // First make sure this user can make files in the folder at all.
    OutputFile control;
    if (!control.open(dir.file("free.txt")) || !control.commit()) _exit(3);
    OutputFile locked;
    _exit(locked.open(name) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no user here who may make files in the test folder";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readFile(name), "old");
  EXPECT_EQ(directoryNames(dir.path()), (std::vector<std::string>{"free.txt", "locked.txt"}));
}

// The temporary beside a name of the longest length a folder takes still fits.
TEST(OutputFile, LongestNameStillGetsATemporary) {
  TempDir dir;
  const std::string name = dir.file(std::string(255, 'n'));
  OutputFile file;
  ASSERT_TRUE(file.open(name));
  ASSERT_TRUE(writeText(file, "x"));
  ASSERT_TRUE(file.commit());
  EXPECT_EQ(readFile(name), "x");
}

// What is no regular file cannot be replaced: it is written as it is and
// stays what it was. The FIFO and the device are made in the test's own
// folder, so a fault that replaced them could never touch the machine's own.
TEST(OutputFile, FifoIsWrittenInPlace) {
  TempDir dir;
  const std::string name = dir.file("fifo");
  ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
  int reader = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    OutputFile file;
    ASSERT_TRUE(file.open(name));
    EXPECT_TRUE(writeText(file, "through"));
    EXPECT_TRUE(file.commit());
  }
  char received[16] = {};
  EXPECT_EQ(read(reader, received, sizeof received), 7);
  close(reader);
  EXPECT_EQ(std::string(received), "through");
  struct stat st {};
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(directoryNames(dir.path()), std::vector<std::string>{"fifo"});
}

TEST(OutputFile, FullDeviceFailsTheWrite) {
  TempDir dir;
  const std::string name = dir.file("full");
  // Major 1, minor 7: the device on which every write finds the disk full.
  if (mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "no device nodes can be made here";
  OutputFile file;
  if (!file.open(name)) GTEST_SKIP() << "device nodes cannot be used here";
  EXPECT_FALSE(writeText(file, "x"));
  file.discard();
  struct stat st {};
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

}  // namespace
}  // namespace platform
