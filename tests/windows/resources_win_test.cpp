// SPDX-License-Identifier: MIT

// The program's resources as Windows reads them from the built executable: the icon Qt takes for
// the window, the version information Explorer shows, and the manifest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Looks in the running executable itself, since the module is nullptr, so the test program must
// carry the same resources. The view points straight at the loaded resource: nothing is copied or
// freed, and there is no terminating null to rely on. A missing resource gives an empty view,
// which callers check before reading.
std::string_view Resource(const wchar_t* name, const wchar_t* type) {
  HRSRC found = FindResourceW(nullptr, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

#pragma pack(push, 2)
// Laid over the raw bytes of the resource, so its size must be exactly 14. With default packing
// the DWORD would round the struct up to 16, and every entry after the first would be read from
// the wrong offset.
struct IconGroupEntry {
  BYTE width;
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bits;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST(WindowsResources, IconIsNamedForQtAndHoldsEverySize) {
  const std::string_view group = Resource(L"IDI_ICON1", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  // The count is the third WORD of the six-byte header. Copying it out avoids assuming anything
  // about the alignment of the bytes.
  std::memcpy(&count, group.data() + 4, sizeof count);
  // Seven images give 6 + 7 * 14 = 104 bytes. The exact match also keeps the loop's reads inside
  // the resource.
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
  std::set<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    // A width of 256 does not fit in a BYTE and is stored as 0. The set sorts the widths, so the
    // order of the images in the file does not matter.
    sizes.insert(entry.width == 0 ? 256 : entry.width);
    EXPECT_EQ(entry.bits, 32);
  }
  EXPECT_THAT(sizes, ::testing::ElementsAre(16, 24, 32, 48, 64, 128, 256));
  // The loader picks and decodes the sizes the desktop asks for, PNG-compressed 256 included.
  for (int size : {16, 32, 48, 256}) {
    // Loaded without LR_SHARED, so the test owns each icon and has to destroy it.
    HANDLE icon = LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, 0);
    EXPECT_NE(icon, nullptr) << size;
    if (icon) DestroyIcon(static_cast<HICON>(icon));
  }
}

// The key's 041104B0 is language 0x0411 followed by code page 0x04B0, which is 1200, the pair the
// translation must name. A missing string comes back empty and shows up as a failed comparison.
std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring key = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
  // The length counts the terminating null, which would make the text unequal to a literal, so
  // trailing nulls are trimmed.
  std::wstring text(static_cast<const wchar_t*>(value), length);
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

TEST(WindowsResources, VersionInformationIsJapaneseAndMatchesTheProject) {
  wchar_t exe[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  ASSERT_GT(size, 0u);
  // VerQueryValueW hands out pointers into this buffer, so it must outlive translation and fixed.
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(exe, 0, size, info.data()));

  EXPECT_EQ(VersionString(info, L"ProductName"), L"もぐらっぱ");
  EXPECT_EQ(VersionString(info, L"FileDescription"), L"もぐらっぱ");
  EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"mogurappa.exe");
  EXPECT_EQ(VersionString(info, L"FileVersion"), L"" MOGURAPPA_EXPECTED_VERSION);
  EXPECT_EQ(VersionString(info, L"CompanyName"), L"" MOGURAPPA_EXPECTED_PUBLISHER);
  EXPECT_THAT(VersionString(info, L"LegalCopyright"),
              ::testing::AllOf(::testing::HasSubstr(L"" MOGURAPPA_EXPECTED_PUBLISHER),
                               ::testing::HasSubstr(L"MIT")));

  // Explorer reads the strings of the language and code page that the translation names.
  struct Translation {
    WORD language;
    WORD code_page;
  }* translation = nullptr;
  UINT translation_size = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &translation_size));
  // Exactly one language and code page pair; a second would double the size.
  ASSERT_EQ(translation_size, sizeof(Translation));
  EXPECT_EQ(translation->language, 0x0411);
  EXPECT_EQ(translation->code_page, 1200);

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // MAKELONG takes the low word first, so the major number lands in the high word: 1.2 would be
  // 0x00010002.
  EXPECT_EQ(fixed->dwFileVersionMS,
            static_cast<DWORD>(MAKELONG(MOGURAPPA_EXPECTED_MINOR, MOGURAPPA_EXPECTED_MAJOR)));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// Each resource with the languages it is there in: "type/name language".
BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR found) {
  // A numeric id is carried in the pointer value itself and must not be dereferenced; only a real
  // name is read as a string.
  const auto id = [](LPCWSTR id) {
    return IS_INTRESOURCE(id) ? std::to_string(reinterpret_cast<ULONG_PTR>(id))
                              : std::string(id, id + wcslen(id));
  };
  reinterpret_cast<std::vector<std::string>*>(found)->push_back(id(type) + "/" + id(name) + " " +
                                                                std::to_string(language));
  return TRUE;
}
BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR found) {
  // Passing the inner result up lets a failed enumeration stop the outer ones and reach the test's
  // ASSERT_TRUE.
  return EnumResourceLanguagesW(module, type, name, AddLanguage, found);
}
BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR found) {
  return EnumResourceNamesW(module, type, AddName, found);
}

// Every resource is tagged with the language its strings are in, the version information's
// included.
TEST(WindowsResources, AreAllTaggedJapanese) {
  std::vector<std::string> resources;
  ASSERT_TRUE(EnumResourceTypesW(nullptr, AddType, reinterpret_cast<LONG_PTR>(&resources)));
  EXPECT_THAT(resources, ::testing::Contains("16/1 1041"));  // RT_VERSION
  EXPECT_THAT(resources, ::testing::Contains("24/1 1041"));  // RT_MANIFEST
  // Each also holds for an empty list; the two Contains checks rule that out.
  EXPECT_THAT(resources, ::testing::Each(::testing::EndsWith(" 1041")));
}

TEST(WindowsResources, ManifestDeclaresPerMonitorDpiAndNoCodePage) {
  const std::string_view manifest = Resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_FALSE(manifest.empty());
  const std::string text(manifest);
  // The leading ">" requires PerMonitorV2 to be the element's whole content, so a list with
  // fallbacks would not match.
  EXPECT_THAT(text, ::testing::HasSubstr(">PerMonitorV2</dpiAwareness>"));
  // The wide API throughout: the ANSI code page stays the system's.
  EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("activeCodePage")));
}

}  // namespace
