// The example links of the 专用链 constant type are the ones the converter makes of its plain
// example address. Compiled to GBK: the descriptor's texts are GBK bytes.
#include <gtest/gtest.h>

#include <string>

#include "encoding/download_link.h"
#include "host/descriptor.h"

namespace {

std::string ExampleOf(const prisk::LibDataTypeElement& member) {
  std::string explanation = member.explanation != nullptr ? member.explanation : "";
  const std::string marker = "比如：";
  size_t at = explanation.find(marker);
  return at == std::string::npos ? std::string() : explanation.substr(at + marker.size());
}

TEST(DownloadLinks, ConstantTypeExamplesAreConverterOutput) {
  const prisk::LibInfo& info = prisk::LibraryDescriptor();
  ASSERT_GE(info.dataTypeCount, 9);
  const prisk::LibDataTypeInfo& type = info.dataTypes[8];
  ASSERT_EQ(std::string(type.englishName), "DownloadURL");
  ASSERT_EQ(type.memberCount, 4);
  const std::string plain = ExampleOf(type.members[0]);
  ASSERT_FALSE(plain.empty());
  for (int form = 1; form <= 3; ++form) {
    EXPECT_EQ(ExampleOf(type.members[form]), prisk::ConvertDownloadLink(plain, form))
        << type.members[form].englishName;
    EXPECT_EQ(prisk::ConvertDownloadLink(ExampleOf(type.members[form]), 0), plain);
  }
}

}  // namespace
