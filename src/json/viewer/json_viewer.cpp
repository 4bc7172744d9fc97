// ShowJsonViewer: the viewer's caption from the type table and its text, the indented form.
#include "json/viewer/json_viewer.h"

#include "json/text/json_text_forms.h"
#include "platform/viewer.h"

namespace prisk::json {

std::string JsonViewerCaption(JsonType type) {
  static const char* const kTypeNames[] = {
      "#澄砾JSON类型.空类型", "#澄砾JSON类型.整数型", "#澄砾JSON类型.无符号整数型",
      "#澄砾JSON类型.小数型", "#澄砾JSON类型.文本型", "#澄砾JSON类型.逻辑型",
      "#澄砾JSON类型.数组",   "#澄砾JSON类型.对象",
  };
  std::string caption = "JSON查看 - ";
  caption += kTypeNames[static_cast<unsigned>(type) & 7];
  return caption;
}

void ShowJsonViewer(const JsonValue& value) {
  // Both texts are snapshots: the window works on its own copies.
  const std::string caption = JsonViewerCaption(value.Type());
  const std::string text = StyledText(value);
  platform::ShowTextViewer(caption.c_str(), text.c_str());
}

}  // namespace prisk::json
