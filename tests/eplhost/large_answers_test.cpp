// Large results written piece by piece: the pieces convert as the whole would, and the answer
// lines `run` streams are the lines it would otherwise build whole.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "hex.h"
#include "json_runner.h"
#include "marshal.h"
#include "support/host_session.h"
#include "text_codec.h"

namespace {

std::string Joined(std::string_view content, bool utf8) {
  std::string out;
  auto append = [&](std::string_view piece) { out.append(piece); };
  if (utf8) {
    eplhost::Utf8Pieces(content, append);
  } else {
    eplhost::HexPieces(content, append);
  }
  return out;
}

TEST(LargeAnswers, PiecesConvertAsTheWholeText) {
  // Runs of lead-range bytes of every length cross the piece ends, beside lone lead bytes,
  // leads before bytes that cannot follow them, and single bytes that never lead.
  const std::string parts[] = {"\xD6\xD0", "\xCE\xC4\xD6", "a",    "\x81\x30", "\xFF",
                               "\x80",     "\xA3\xC1",     "\xD6", "<b>",      "\xB0\xA1\xB0"};
  std::mt19937 random(5);
  for (int round = 0; round < 8; ++round) {
    std::string text;
    while (text.size() < 300000) text += parts[random() % std::size(parts)];
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_TRUE(Joined(text, true) == eplhost::AnsiToUtf8(text));
    EXPECT_TRUE(Joined(text, false) == eplhost::ToHex(text));
  }
  std::string chinese;
  while (chinese.size() < 200001) chinese += "\xD6\xD0";
  EXPECT_TRUE(Joined(chinese, true) == eplhost::AnsiToUtf8(chinese));
  EXPECT_EQ(Joined("", true), "");
}

TEST(LargeAnswers, StreamedLinesAreTheLinesBuiltWhole) {
  prisk_test::HostSession session;
  ASSERT_TRUE(session.Loaded());
  eplhost::JsonRunner runner(*session.Host());

  // A GBK text of about 2 MB whose UTF-8 form the host reads back as ANSI again, and a byte
  // set of 2 MB out of gzip.
  std::string gbk;
  while (gbk.size() < (2 << 20)) gbk += "\xD6\xD0\xCE\xC4 text \"quoted\"\t\\ ";
  std::string bytes;
  for (size_t i = 0; i < (2u << 20); ++i) bytes += static_cast<char>(i * 7 % 251);
  const eplhost::Json compress = {{"call", "PriskGZipCompress"},
                                  {"args", {{{"bin_hex", eplhost::ToHex(bytes)}}}}};
  const eplhost::Json compressed = runner.Answer(compress);
  ASSERT_TRUE(compressed["ok"].get<bool>());
  const std::string lines[] = {
      eplhost::Json({{"call", "PriskANSItoUTF8"}, {"args", {{{"text_hex", eplhost::ToHex(gbk)}}}}})
          .dump(),
      eplhost::Json({{"call", "PriskGZipDecompress"},
                     {"args", {{{"bin_hex", compressed["result"]["bytes_hex"]}}}}})
          .dump(),
      R"({"call":"PriskANSItoUTF8","args":[{"text_null":true}]})",
  };
  std::string expected, input;
  for (const std::string& line : lines) {
    expected += runner.AnswerLine(line) + "\n";
    input += line + "\n";
  }
  std::istringstream in(input);
  std::ostringstream out;
  runner.RunStream(in, out);
  EXPECT_TRUE(out.str() == expected);

  std::istringstream answers(out.str());
  std::string line;
  ASSERT_TRUE(std::getline(answers, line));
  const nlohmann::json text = nlohmann::json::parse(line)["result"];
  EXPECT_EQ(eplhost::FromHex(text["hex"].get<std::string>()), eplhost::AnsiToUtf8(gbk));
  ASSERT_TRUE(std::getline(answers, line));
  EXPECT_TRUE(eplhost::FromHex(
                  nlohmann::json::parse(line)["result"]["bytes_hex"].get<std::string>()) == bytes);
  session.ExpectCleanAudit();
}

}  // namespace
