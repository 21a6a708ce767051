// SPDX-License-Identifier: MIT

// Where tmp.txt goes on Windows: the program's folder while it takes new files, otherwise the
// user's %LOCALAPPDATA%\mogurappa, made when missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>

#include "platform/output_folder.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const wchar_t* name, const std::filesystem::path& value) : name_(name) {
    if (const wchar_t* old = _wgetenv(name)) old_ = old;
    _wputenv_s(name, value.c_str());
  }
  ~ScopedEnv() { _wputenv_s(name_, old_.c_str()); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const wchar_t* name_;
  std::wstring old_;
};

class LocalAppData : public ScopedEnv {
 public:
  explicit LocalAppData(const std::filesystem::path& folder) : ScopedEnv(L"LOCALAPPDATA", folder) {}
};

TEST(WindowsOutputFolder, ProgramFolderWhileItTakesNewFiles) {
  test_support::TempDir dir;
  LocalAppData local(dir / L"local");
  test_support::FakeProgramFolder program(dir.path());
  OutputFolderLocator service(program);
  EXPECT_EQ(service.OutputFolder(), dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir / L"local"));
}

TEST(WindowsOutputFolder, OtherwiseTheUsersLocalAppDataFolder) {
  test_support::TempDir dir;
  test_support::WriteBytes(dir / L"plain", "a file, not a folder");
  LocalAppData local(dir / L"ローカル");
  test_support::FakeProgramFolder program(dir / L"plain" / L"bin");
  OutputFolderLocator service(program);
  const auto folder = service.OutputFolder();
  ASSERT_TRUE(folder.has_value()) << std::string(service.error().begin(), service.error().end());
  EXPECT_EQ(*folder, dir / L"ローカル" / L"mogurappa");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));
}

// An installed copy writes to the user's folder though its own folder takes new files, as it
// does for an administrator; Windows compares folder names without case.
TEST(WindowsOutputFolder, NeverInsideProgramFiles) {
  test_support::TempDir dir;
  LocalAppData local(dir / L"local");
  for (const wchar_t* variable : {L"ProgramFiles", L"ProgramFiles(x86)"}) {
    ScopedEnv program_files(variable, dir / L"Program Files");
    const std::filesystem::path installed = dir / L"PROGRAM FILES" / L"もぐらっぱ";
    std::filesystem::create_directories(installed);
    test_support::FakeProgramFolder program(installed);
    OutputFolderLocator service(program);
    EXPECT_EQ(service.OutputFolder(), dir / L"local" / L"mogurappa");
    EXPECT_TRUE(std::filesystem::is_empty(installed));
  }
}

// Installed by the installer, into %LOCALAPPDATA%\Programs or a folder given with /D=: its
// uninstaller lies beside the program.
TEST(WindowsOutputFolder, NeverBesideTheInstallersUninstaller) {
  test_support::TempDir dir;
  LocalAppData local(dir / L"local");
  const std::filesystem::path installed = dir / L"Programs" / L"mogurappa";
  std::filesystem::create_directories(installed);
  test_support::WriteBytes(installed / L"uninstall.exe", "MZ");
  test_support::FakeProgramFolder program(installed);
  OutputFolderLocator service(program);
  EXPECT_EQ(service.OutputFolder(), dir / L"local" / L"mogurappa");
  // Nothing was written beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(installed), {}), 1);
  EXPECT_TRUE(HasInstalledLayout(installed));
  EXPECT_FALSE(HasInstalledLayout(dir.path()));
}

}  // namespace
}  // namespace mogurappa
