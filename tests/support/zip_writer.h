// SPDX-License-Identifier: MIT

// Zip archives made by a test with libzip (which the test program links): workbooks with one part
// changed, damaged or hostile, that no spreadsheet program would save.
#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace mogurappa::test_support {

// The members in order, each deflated, or the first stored as ODF wants its mimetype.
inline std::string ZipBytes(const std::vector<std::pair<std::string, std::string>>& members,
                            bool store_first = false) {
  TempDir dir;
  const std::string path = (dir / "a.zip").string();
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  EXPECT_NE(zip, nullptr);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& bytes = members[i].second;
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    const zip_int64_t index = zip_file_add(zip, members[i].first.c_str(), source, 0);
    EXPECT_GE(index, 0);
    if (i == 0 && store_first) {
      zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  }
  EXPECT_EQ(zip_close(zip), 0);
  return ReadBytes(path);
}

inline const std::string kMainNamespace =
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A workbook of one sheet, "Sheet1", whose part is `sheet` whole; the other parts as Excel writes
// them, and `prolog` before the workbook's root element. The shared strings, where `strings` is
// not empty, are its <si> elements, or any other XML as the whole part.
inline std::string WorkbookOfSheet(const std::string& sheet, const std::string& prolog = "",
                                   const std::string& strings = "") {
  const std::string& ns = kMainNamespace;
  std::vector<std::pair<std::string, std::string>> members = {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml",
       prolog + "<workbook " + ns +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
       "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
           std::string(strings.empty() ? ""
                                       : "<Relationship Id=\"rId2\" "
                                         "Type=\"http://schemas.openxmlformats.org/"
                                         "officeDocument/2006/relationships/sharedStrings\" "
                                         "Target=\"sharedStrings.xml\"/>") +
           "</Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
  };
  if (!strings.empty()) {
    members.push_back({"xl/sharedStrings.xml", strings.starts_with("<si>")
                                                   ? "<sst " + ns + ">" + strings + "</sst>"
                                                   : strings});
  }
  return ZipBytes(members);
}

// The same, its <sheetData> holding the rows given.
inline std::string WorkbookBytes(const std::string& rows, const std::string& prolog = "",
                                 const std::string& strings = "") {
  return WorkbookOfSheet(
      "<worksheet " + kMainNamespace + "><sheetData>" + rows + "</sheetData></worksheet>", prolog,
      strings);
}

}  // namespace mogurappa::test_support
