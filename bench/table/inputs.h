// The benchmarks' inputs, generated the same on every run and on both systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

std::string RandomBytes(size_t size, uint32_t seed);
// Text-like data with runs of random bytes: HTTP bodies and EPL byte sets.
std::string MixedData(size_t size);
// GBK Chinese text with full-width commas, spaces and line breaks.
std::string GbkText(size_t size);
// Web-form text: ASCII words, punctuation and GBK characters.
std::string UrlPlainText(size_t size);
// Long words with an escaped space or "/" now and then (before escaping).
std::string FewEscapesText(size_t size);
// JSON documents of about `size` bytes: rows of numbers, and records with nested objects.
std::string NumberHeavyJson(size_t size);
std::string ObjectHeavyJson(size_t size);

}  // namespace bench
