// The floor of each codec row: the plain scalar loop of the codec's rule, one character or byte
// a step through a table, written once here and run on the same input as the command, its output
// into a fresh block given the same large-page advice as the library's host blocks.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace bench {

// A fresh block of `size` bytes, given the large-page advice the library gives the host blocks
// of that size it fills (Linux, 8 MB and more), so anchors write into memory treated as ours.
std::unique_ptr<char[]> FreshBlock(size_t size);

// Each returns the number of bytes it wrote into a fresh block of its own.
size_t PlainBase64Encode(const std::string& bytes);
size_t PlainBase64Decode(const std::string& text);  // clean text, padding at the end
// With `thenStrlen` the output gets its NUL and strlen measures it, as the harness measures a
// text result of ours: the report rows that treat both sides alike.
size_t PlainUrlEncode(const std::string& bytes, bool thenStrlen = false);  // letters, digits kept
size_t PlainUrlDecode(const std::string& text, bool thenStrlen = false);   // "%XX", "+", held value
#ifndef _WIN32
// Code page 936 through 64K-entry tables filled from the library's own (cp936 codec).
size_t PlainGbkToUtf8(const std::string& gbk);
size_t PlainUtf8ToGbk(const std::string& utf8);
#endif

}  // namespace bench
