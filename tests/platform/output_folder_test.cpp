// SPDX-License-Identifier: MIT
#include "platform/output_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/unicode.h"
#include "support/fake_services.h"
#include "support/printing.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

using test_support::FakeProgramFolder;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

// Sets (or, with nullopt, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    // The old value is copied into a string before the change, because setenv and unsetenv may
    // invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  // An empty old_ means the variable was not set before, so it is removed again. Setting it to ""
  // instead would leave a different state for code that tells unset from empty.
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, when its own scope ends.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive this object; the callers here pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// A folder nobody may create files in, root included, until the scope ends.
class ImmutableFolder {
 public:
  // The folder has to exist before chattr can mark it. Where chattr fails, for lack of privileges
  // or of support in the file system, the folder stays an ordinary one and made() returns false.
  explicit ImmutableFolder(fs::path folder) : folder_(std::move(folder)) {
    fs::create_directories(folder_);
    made_ = Chattr("+i");
  }
  // An immutable folder cannot be deleted, so this object must be destroyed before the TempDir
  // that holds the folder. The flag is lifted only if it was really set.
  ~ImmutableFolder() {
    if (made_) Chattr("-i");
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;
  bool made() const { return made_; }

 private:
  // Runs the command through the shell, with the path in single quotes so that spaces in it do no
  // harm. Any nonzero status counts as failure, a missing chattr included, and its message is
  // discarded because the caller skips the test then.
  bool Chattr(const char* change) const {
    const std::string command =
        std::string("chattr ") + change + " '" + folder_.string() + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }
  fs::path folder_;
  bool made_ = false;
};

// Points XDG_DATA_HOME into a temporary folder, so that the user's folder these tests look for,
// and may create, is never the real one. The fixture does not create DataHome(), which lets a test
// see whether the locator did.
class OutputFolder : public ::testing::Test {
 protected:
  fs::path DataHome() const { return dir_ / "data"; }
  fs::path UserFolder() const { return DataHome() / "mogurappa"; }

  // Must be declared before data_home_, whose initializer calls DataHome() and so reads dir_.
  // Destruction runs the other way: the environment is restored first, then the folder goes.
  TempDir dir_;
  ScopedEnv data_home_{"XDG_DATA_HOME", DataHome().string()};
};

TEST_F(OutputFolder, WritableProgramFolderIsUsedAndLeftAsItWas) {
  const fs::path program = dir_ / "program";
  fs::create_directory(program);
  FakeProgramFolder program_folder(program);
  OutputFolderLocator service(program_folder);

  EXPECT_EQ(service.OutputFolder(), program);
  EXPECT_THAT(service.error(), IsEmpty());
  // Neither the probe's file stays behind nor is the user's folder made for nothing.
  EXPECT_TRUE(fs::is_empty(program));
  // Checks the parent of UserFolder(), so that a data folder created on the way would be noticed
  // too.
  EXPECT_FALSE(fs::exists(DataHome()));
}

struct UnwritableCase {
  const char* name;
  // Makes the program's folder under dir, or sets the fake to fail; returns false to skip.
  std::function<bool(const TempDir& dir, FakeProgramFolder& fake,
                     std::optional<ImmutableFolder>& immutable)>
      make;
};

// Takes the redirected XDG_DATA_HOME from OutputFolder and adds the parameter, which decides why
// the program's folder cannot be written to.
class OutputFolderUnwritable : public OutputFolder,
                               public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(OutputFolderUnwritable, FallsBackToTheUserFolderAndCreatesIt) {
  // Only names the folder; nothing is created here. A case either makes it or changes the fake,
  // and one that does neither leaves the path missing.
  FakeProgramFolder program_folder(dir_ / "program");
  // Lives in the test body, so it is destroyed before the fixture's dir_ and the folder can be
  // deleted again. It is optional because only one case fills it.
  std::optional<ImmutableFolder> immutable;
  if (!GetParam().make(dir_, program_folder, immutable)) {
    GTEST_SKIP() << "this machine cannot make such a folder";
  }
  OutputFolderLocator service(program_folder);

  EXPECT_EQ(service.OutputFolder(), UserFolder()) << Utf16ToUtf8(service.error());
  EXPECT_TRUE(fs::is_directory(UserFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, OutputFolderUnwritable,
    ::testing::Values(
        UnwritableCase{
            "ImmutableFolder",
            [](const TempDir& dir, FakeProgramFolder&, std::optional<ImmutableFolder>& immutable) {
              // Built in place, since an ImmutableFolder cannot be copied. If the flag could not
              // be set, false makes the test skip.
              return immutable.emplace(dir / "program").made();
            }},
        UnwritableCase{
            "PathUnderARegularFile",
            [](const TempDir& dir, FakeProgramFolder& fake, std::optional<ImmutableFolder>&) {
              // A path that goes through a regular file cannot be created by anyone, so this case
              // also holds for root, unlike the one with read-only permissions.
              WriteBytes(dir / "file", "x");
              fake.folder = dir / "file" / "program";
              return true;
            }},
        UnwritableCase{"MissingFolder", [](const TempDir&, FakeProgramFolder&,
                                           std::optional<ImmutableFolder>&) { return true; }},
        UnwritableCase{"ReadOnlyPermissions",
                       [](const TempDir& dir, FakeProgramFolder&, std::optional<ImmutableFolder>&) {
                         // Root creates files in a read-only folder; so does the program then.
                         if (::geteuid() == 0) return false;
                         fs::create_directory(dir / "program");
                         // For the folder's owner only the owner's bits count, so removing this
                         // one is enough: 0755 becomes 0555, for example.
                         fs::permissions(dir / "program", fs::perms::owner_write,
                                         fs::perm_options::remove);
                         return true;
                       }},
        UnwritableCase{
            "ProgramFolderUnknown",
            [](const TempDir&, FakeProgramFolder& fake, std::optional<ImmutableFolder>&) {
              fake.failure = u"プログラムのフォルダーがわかりません";
              return true;
            }}),
    test_support::CaseName());

TEST_F(OutputFolder, ExistingUserFolderIsUsedAsItIs) {
  fs::create_directories(UserFolder());
  WriteBytes(UserFolder() / "tmp.txt", "earlier\r\n");
  // The path runs through "file", which the next line creates as a regular file, so the program's
  // folder is unusable and the locator has to turn to the user's folder.
  FakeProgramFolder program_folder(dir_ / "file" / "program");
  WriteBytes(dir_ / "file", "x");
  OutputFolderLocator service(program_folder);

  EXPECT_EQ(service.OutputFolder(), UserFolder());
  // Unchanged bytes show that a folder already there is neither emptied nor made anew.
  EXPECT_EQ(ReadBytes(UserFolder() / "tmp.txt"), "earlier\r\n");
}

struct InstalledCase {
  const char* name;
  const char* program;  // the program's folder, relative to the temporary folder
  const char* system;   // the system folder, relative to the temporary folder
  bool writes_to_user_folder;
};

// Adds to the fixture a helper that lays out an installed prefix. Every case sees the same tree
// and differs only in which folder is the program's and which is the system's.
class InstalledProgram : public OutputFolder, public ::testing::WithParamInterface<InstalledCase> {
 protected:
  // A prefix that `cmake --install` laid out, with the program's menu entry.
  void Installed(const fs::path& prefix, const char* entry = "jp.mogurappa.Mogurappa.desktop") {
    fs::create_directories(dir_ / prefix / "bin");
    fs::create_directories(dir_ / prefix / "share" / "applications");
    WriteBytes(dir_ / prefix / "share" / "applications" / entry, "[Desktop Entry]\n");
  }
};

// An installed copy never writes beside itself, though its folder takes new files (as it does
// for root, or for a user's own prefix): that folder belongs to whatever installed it.
TEST_P(InstalledProgram, WritesToTheUserFolderOnlyWhenInstalled) {
  const InstalledCase& c = GetParam();
  fs::create_directories(dir_ / "prefix" / "bin");
  fs::create_directories(dir_ / "prefix2" / "bin");
  // Leads to prefix/bin under a path that does not contain "prefix", so comparing the names alone
  // would miss that the two are the same place.
  fs::create_directory_symlink(dir_ / "prefix" / "bin", dir_ / "link");
  Installed("home/.local");
  fs::create_directories(dir_ / "home" / ".local" / "lib");
  // Beside home/bin there is no home/share/applications; the menu entry is found only after the
  // link is resolved to home/.local/bin.
  fs::create_directory_symlink(dir_ / "home" / ".local" / "bin", dir_ / "home" / "bin");
  Installed("other", "org.example.Other.desktop");
  fs::create_directories(dir_ / "plain" / "bin");
  FakeProgramFolder program_folder(dir_ / c.program);
  // The first system folder matches no case, so a match has to come from the second, which shows
  // that the search goes on past the first.
  OutputFolderLocator service(program_folder, {dir_ / "elsewhere", dir_ / c.system});

  // Paths compare element by element without being normalized, so where the program's folder is
  // kept it must come back as given: for "." the expected path still ends in the dot.
  const fs::path expected = c.writes_to_user_folder ? UserFolder() : dir_ / c.program;
  EXPECT_EQ(service.OutputFolder(), expected) << Utf16ToUtf8(service.error());
  // Even a probe file left behind in an installed folder would be noticed here.
  EXPECT_TRUE(fs::is_empty(dir_ / "prefix" / "bin"));
  EXPECT_TRUE(fs::is_empty(dir_ / "home" / ".local" / "bin"));
}

// Containment goes by whole path elements: prefix2/bin begins with the text "prefix" but is not
// inside it, and "." contains prefix without being inside it. Where the system folder is "none",
// which does not exist, the menu entry alone decides.
INSTANTIATE_TEST_SUITE_P(
    Folders, InstalledProgram,
    ::testing::Values(
        InstalledCase{"BelowASystemFolder", "prefix/bin", "prefix", true},
        InstalledCase{"TheSystemFolderItself", "prefix", "prefix", true},
        InstalledCase{"SystemFolderWithATrailingSlash", "prefix/bin", "prefix/", true},
        InstalledCase{"ReachedThroughALink", "link", "prefix", true},
        InstalledCase{"SystemFolderNamedThroughALink", "prefix/bin", "link", true},
        InstalledCase{"AFolderWhoseNameStartsTheSame", "prefix2/bin", "prefix", false},
        InstalledCase{"AFolderAboveTheSystemFolder", ".", "prefix", false},
        // Installed into a prefix of the user's own: known by its menu entry.
        InstalledCase{"AnyPrefixWithTheMenuEntry", "home/.local/bin", "none", true},
        InstalledCase{"ThatBinThroughALink", "home/bin", "none", true},
        InstalledCase{"ThatBinWithATrailingSlash", "home/.local/bin/", "none", true},
        InstalledCase{"AFolderBesideThatBin", "home/.local/lib", "none", false},
        InstalledCase{"ABinWithoutTheMenuEntry", "plain/bin", "none", false},
        InstalledCase{"ABinWithAnotherProgramsEntry", "other/bin", "none", false}),
    test_support::CaseName());

TEST(SystemFolders, AreUsrAndOpt) {
  EXPECT_THAT(SystemFolders(), ::testing::ElementsAre(fs::path("/usr"), fs::path("/opt")));
  EXPECT_TRUE(IsInsideAny("/usr/local/bin", SystemFolders()));
  // Holds as long as the temporary folder, which TMPDIR can move, lies outside /usr and /opt.
  EXPECT_FALSE(IsInsideAny(fs::temp_directory_path(), SystemFolders()));
}

struct UncreatableCase {
  const char* name;
  const char* data_home;  // relative to the temporary folder
  const char* obstacle;   // a regular file in the way, relative to the temporary folder
};

// Does not build on OutputFolder, because each case needs its own XDG_DATA_HOME.
class UserFolderUncreatable : public ::testing::TestWithParam<UncreatableCase> {};

TEST_P(UserFolderUncreatable, IsReportedWithTheFolderAndTheReason) {
  TempDir dir;
  const ScopedEnv data_home("XDG_DATA_HOME", (dir / GetParam().data_home).string());
  // For "data/mogurappa" this creates "data"; for "datafile" the parent is the temporary folder
  // itself, and creating what already exists is no error.
  fs::create_directories((dir / GetParam().obstacle).parent_path());
  WriteBytes(dir / GetParam().obstacle, "x");
  // Never created, so the locator has to try the user's folder, where the obstacle stands.
  FakeProgramFolder program_folder(dir / "missing");
  OutputFolderLocator service(program_folder);

  EXPECT_EQ(service.OutputFolder(), std::nullopt);
  const std::string text = Utf16ToUtf8(service.error());
  const std::string head = "出力先のフォルダー「" +
                           (dir / GetParam().data_home / "mogurappa").string() +
                           "」を作成できませんでした（";
  ASSERT_THAT(text, ::testing::StartsWith(head));
  ASSERT_THAT(text, ::testing::EndsWith("）"));
  // With both ends matched, any extra bytes must lie between the brackets. This asks only that
  // there is a reason, as its wording may differ between systems.
  EXPECT_GT(text.size(), head.size() + std::string("）").size()) << "the reason is missing";
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, UserFolderUncreatable,
    ::testing::Values(UncreatableCase{"DataHomeIsAFile", "datafile", "datafile"},
                      UncreatableCase{"NameTakenByAFile", "data", "data/mogurappa"}),
    test_support::CaseName());

struct DataFolderCase {
  const char* name;
  // nullopt removes the variable, while "" sets it to an empty value; the cases expect HOME to be
  // used in both.
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;
  std::string expected;  // empty: the home folder of the user's password entry is used
};

class UserDataFolderFromEnvironment : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(UserDataFolderFromEnvironment, FollowsTheXdgRules) {
  const ScopedEnv xdg("XDG_DATA_HOME", GetParam().xdg_data_home);
  const ScopedEnv home("HOME", GetParam().home);
  std::string expected = GetParam().expected;
  if (expected.empty()) {
    // The entry lies in static storage that a later lookup may overwrite, so its folder is copied
    // into expected before UserDataFolder() runs.
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    expected = std::string(user->pw_dir) + "/.local/share/mogurappa";
  }
  EXPECT_EQ(UserDataFolder(), fs::path(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Environment, UserDataFolderFromEnvironment,
    ::testing::Values(
        DataFolderCase{"XdgDataHomeWins", "/x/data", "/home/u", "/x/data/mogurappa"},
        DataFolderCase{"UnsetXdgUsesHome", std::nullopt, "/home/u",
                       "/home/u/.local/share/mogurappa"},
        DataFolderCase{"EmptyXdgUsesHome", "", "/home/u", "/home/u/.local/share/mogurappa"},
        DataFolderCase{"RelativeXdgIsIgnored", "data", "/home/u", "/home/u/.local/share/mogurappa"},
        DataFolderCase{"NoHomeUsesThePasswordEntry", std::nullopt, std::nullopt, ""}),
    test_support::CaseName());

}  // namespace
}  // namespace mogurappa
