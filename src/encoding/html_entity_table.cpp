// The reference names an HTML text may use here: the four markup entities and the Latin-1 set.
#include <array>

#include "encoding/html_entities.h"

namespace prisk {
namespace {

struct NamedEntity {
  std::string_view name;
  uint16_t unit;
};

constexpr std::string_view kLatin1Names[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

// The Latin-1 names stand for 160 to 255 in their order.
constexpr std::array<NamedEntity, 100> MakeTable() {
  std::array<NamedEntity, 100> table{{{"quot", 34}, {"amp", 38}, {"lt", 60}, {"gt", 62}}};
  for (int i = 0; i < 96; ++i) table[4 + i] = {kLatin1Names[i], static_cast<uint16_t>(160 + i)};
  return table;
}
constexpr std::array<NamedEntity, 100> kNamedEntities = MakeTable();

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Decimal digits as the C library's atoi reads them, kept modulo 65536 (unsigned arithmetic
// wraps modulo 2^32, which keeps the low 16 bits exact however long the number is).
uint16_t NumericReference(std::string_view digits) {
  size_t i = 0;
  while (i < digits.size() && IsCSpace(digits[i])) ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
  uint32_t value = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    value = value * 10 + static_cast<uint32_t>(digits[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<uint16_t>(value);
}

}  // namespace

uint16_t LookupEntity(std::string_view name) {
  if (!name.empty() && name[0] == '#') return NumericReference(name.substr(1));
  for (const NamedEntity& entity : kNamedEntities) {
    if (entity.name == name) return entity.unit;
  }
  return 0;
}

}  // namespace prisk
