/*
 * Generates the benchmark inputs in memory, from raw random bytes to GBK text, form text and JSON
 * documents. Every function seeds an engine of its own, so the functions share no state and may be
 * called in any order. Two of them return exactly the size asked for. The others stop at the first
 * whole character, word, row or record that reaches the size, so their results run slightly past
 * it and callers must measure the string they get.
 */
#include "inputs.h"

#include <cstdio>
#include <random>

namespace bench {

std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string b(size, '\0');
  for (char& c : b) c = static_cast<char>(random());
  return b;
}

std::string MixedData(size_t size) {
  std::mt19937 rng(42);
  static const char* kWords[] = {"<div class=\"item\">",
                                 "\xB3\xCE\xC0\xF9",
                                 "http://example.com/",
                                 "0123",
                                 "{\"key\": [1, 2, 3]}",
                                 " ",
                                 "\r\n",
                                 "GZIP"};
  std::string s;
  s.reserve(size + 256);
  while (s.size() < size) {
    // One draw in 64 adds 200 random bytes and the other 63 add a word of 8.75 bytes on average,
    // about 551 bytes, so roughly a quarter of the data barely compresses.
    if (rng() % 64 == 0) {
      for (int i = 0; i < 200; ++i) s += static_cast<char>(rng());
    } else {
      s += kWords[rng() % 8];
    }
  }
  // Cuts the overshoot, possibly inside a word, which is harmless in data treated as bytes.
  s.resize(size);
  return s;
}

std::string GbkText(size_t size) {
  std::mt19937 rng(936);
  std::string s;
  s.reserve(size + 4);
  int column = 0;
  while (s.size() < size) {
    unsigned r = rng();
    if (r % 97 == 0) {
      s += "\xA3\xAC";
    } else if (r % 89 == 0) {
      s += ' ';
    } else {
      // The lead runs from 0xB0 to 0xF7 and the trail from 0xA1 to 0xFE, each taken from other
      // bits of the one draw.
      int lead = 0xB0 + static_cast<int>((r >> 8) % 0x48);
      int trail = 0xA1 + static_cast<int>((r >> 16) % 94);
      if (lead == 0xD7 && trail > 0xF9) trail = 0xF9;  // D7FA-D7FE are unassigned
      s += static_cast<char>(lead);
      s += static_cast<char>(trail);
    }
    // Counts characters rather than bytes, so a line holds at most 80 bytes before its CR LF.
    if (++column == 40) {
      s += "\r\n";
      column = 0;
    }
  }
  // Not cut to size, since a cut could split a two-byte character; the excess is at most 3 bytes.
  return s;
}

std::string UrlPlainText(size_t size) {
  std::mt19937 rng(42);
  std::string s;
  s.reserve(size + 16);
  // Pieces are appended whole, which keeps the GBK pairs intact.
  const char* pieces[] = {
      "name=", "value", " ", "&", "\xD6\xD0\xCE\xC4", "2024-01-01", "/path", "\xC4\xE3\xBA\xC3",
      "?q=",   "x.y_z"};
  while (s.size() < size) s += pieces[rng() % 10];
  return s;
}

std::string FewEscapesText(size_t size) {
  std::mt19937 rng(9);
  const char alnum[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string s;
  s.reserve(size + 128);
  while (s.size() < size) {
    // Words of 20 to 79 characters leave about one character in 50 to escape.
    size_t word = 20 + rng() % 60;
    for (size_t k = 0; k < word; ++k) s.push_back(alnum[rng() % 62]);
    s.push_back(rng() % 2 ? ' ' : '/');
  }
  return s;
}

std::string NumberHeavyJson(size_t size) {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::string s = "[";
  s.reserve(size + 512);
  char buffer[64];
  while (s.size() < size) {
    // Only the opening bracket is there before the first row, so that row gets no comma.
    s += s.size() > 1 ? ",[" : "[";
    for (int i = 0; i < 10; ++i) {
      if (i) s += ',';
      switch (rng() % 4) {
        case 0:
          std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(rng() % 100000));
          break;
        case 1:
          std::snprintf(buffer, sizeof buffer, "%.3f", unit(rng) * 1000);
          break;
        case 2:
          // 17 significant digits identify a double exactly, which makes these the costliest
          // numbers to read.
          std::snprintf(buffer, sizeof buffer, "%.17g", unit(rng) * 1e-3);
          break;
        default:
          std::snprintf(buffer, sizeof buffer, "%.6e", (unit(rng) - 0.5) * 1e12);
          break;
      }
      s += buffer;
    }
    s += ']';
  }
  return s + "]";
}

std::string ObjectHeavyJson(size_t size) {
  std::mt19937 rng(2);
  std::string s = "[";
  s.reserve(size + 512);
  for (int id = 0; s.size() < size; ++id) {
    if (id) s += ',';
    std::string n = std::to_string(id);
    s += "{\"id\":" + n + ",\"name\":\"user" + n + "\",\"email\":\"user" + n +
         "@example.com\",\"active\":" + (rng() % 2 ? "true" : "false") +
         ",\"score\":" + std::to_string(rng() % 1000) + "." + std::to_string(rng() % 100) +
         ",\"tags\":[\"t" + std::to_string(rng() % 50) +
         "\",\"news\"],\"address\":{\"city\":\"\xE5\x9F\x8E\xE5\xB8\x82" +
         std::to_string(rng() % 300) + "\",\"zip\":\"" + std::to_string(10000 + rng() % 90000) +
         "\",\"line\":\"No. " + n + " Example Road\"},\"updated\":\"2024-06-" +
         std::to_string(10 + rng() % 20) + " 12:00:00\"}";
  }
  // A size of 0 or 1 skips the loop and gives the valid document "[]".
  return s + "]";
}

}  // namespace bench
