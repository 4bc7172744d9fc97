// Fuzz target: the path query on a document read from the input, with a path from the input
// (fields separated by byte 01: path, document). The node found must be one of the document's
// own nodes, the query must leave the document as it was, and copying the node out (what the
// query command does) or over its own ancestor must give the same value.
#include <unordered_set>

#include "fuzz_input.h"
#include "json/query/json_query.h"
#include "json/reader/json_reader.h"
#include "json/text/json_text_forms.h"

namespace {

void CollectNodes(const prisk::json::JsonValue& value,
                  std::unordered_set<const prisk::json::JsonValue*>& nodes) {
  nodes.insert(&value);
  if (value.IsArray()) {
    for (const prisk::json::JsonValue& element : value.Elements()) CollectNodes(element, nodes);
  } else if (value.IsObject()) {
    for (const prisk::json::JsonMember& member : value.Members()) CollectNodes(member.value, nodes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace prisk_fuzz;
  const uint8_t flags = TakeByte(data, size);
  const std::vector<std::string> f = SplitFields(AsText(data, size), 2);
  const std::string& path = f[0];

  prisk::json::JsonValue root;
  std::string error;
  // A failed parse still leaves a value the query must handle.
  prisk::json::ParseJsonText(f[1], flags & 1, root, error);
  const std::string before = prisk::json::CompactText(root);

  const prisk::json::JsonValue* node = prisk::json::ResolveQueryPath(root, path);
  Check(prisk::json::CompactText(root) == before, "the query changes nothing");
  Check(prisk::json::ResolveQueryPath(root, path) == node, "the same path finds the same node");
  if (node == nullptr) return 0;
  std::unordered_set<const prisk::json::JsonValue*> nodes;
  CollectNodes(root, nodes);
  Check(nodes.count(node) != 0, "the node found belongs to the document");

  prisk::json::JsonValue copy;
  copy.AssignKeepingComments(*node);
  const std::string nodeText = prisk::json::CompactText(*node);
  Check(prisk::json::CompactText(copy) == nodeText, "the copy equals the node");
  if (flags & 2) {
    // The node over the document that holds it (an object assigned from its own member).
    root.AssignKeepingComments(*node);
    Check(prisk::json::CompactText(root) == nodeText, "a node assigned over its ancestor");
  }
  return 0;
}
