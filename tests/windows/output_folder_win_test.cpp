// Where tmp.txt goes on Windows: the program's folder while it takes new files, otherwise the
// user's %LOCALAPPDATA%\mogurappa, made when missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/output_folder.h"
#include "support/fake_services.h"
#include "support/temp_dir.h"

namespace mogurappa {
namespace {

class LocalAppData {
 public:
  explicit LocalAppData(const std::filesystem::path& folder) {
    if (const wchar_t* old = _wgetenv(L"LOCALAPPDATA")) old_ = old;
    _wputenv_s(L"LOCALAPPDATA", folder.c_str());
  }
  ~LocalAppData() { _wputenv_s(L"LOCALAPPDATA", old_.c_str()); }

 private:
  std::wstring old_;
};

TEST(WindowsOutputFolder, ProgramFolderWhileItTakesNewFiles) {
  testing::TempDir dir;
  LocalAppData local(dir / L"local");
  testing::FakeProgramFolder program(dir.path());
  OutputFolderService service(program);
  std::u16string error;
  EXPECT_EQ(service.ProgramFolder(error), dir.path());
  EXPECT_FALSE(std::filesystem::exists(dir / L"local"));
}

TEST(WindowsOutputFolder, OtherwiseTheUsersLocalAppDataFolder) {
  testing::TempDir dir;
  testing::WriteBytes(dir / L"plain", "a file, not a folder");
  LocalAppData local(dir / L"ローカル");
  testing::FakeProgramFolder program(dir / L"plain" / L"bin");
  OutputFolderService service(program);
  std::u16string error;
  const auto folder = service.ProgramFolder(error);
  ASSERT_TRUE(folder.has_value()) << std::string(error.begin(), error.end());
  EXPECT_EQ(*folder, dir / L"ローカル" / L"mogurappa");
  EXPECT_TRUE(std::filesystem::is_directory(*folder));
}

}  // namespace
}  // namespace mogurappa
