// The notify entry: the host hands over its callback and asks for static-linking names.
#include "host/notify.h"

#include "host/descriptor.h"
#include "host/host_calls.h"
#include "platform/worker.h"

namespace prisk {
namespace {

// Further files needed for static linking: none. A zero-filled area whose first text is empty.
const char kNoDependentFiles[8] = {};

}  // namespace

HostWord PRISK_STDCALL ProcessNotifyLib(int32_t message, HostParam first, HostParam second) {
  switch (message) {
    case NL_SYS_NOTIFY_FUNCTION:
      SetHostCallback(reinterpret_cast<NotifyFunction>(first));
      return 0;
    case NL_GET_CMD_FUNC_NAMES:
      return reinterpret_cast<HostWord>(CommandFunctionNames());
    case NL_GET_NOTIFY_LIB_FUNC_NAME:
      return reinterpret_cast<HostWord>(kNotifyEntryName);
    case NL_GET_DEPENDENT_LIBS:
      return reinterpret_cast<HostWord>(kNoDependentFiles);
    case NL_PRISK_CURRENT_THREAD_QUEUE: {
      uint64_t queue = platform::CurrentThreadQueue();
      return queue == 0 ? -1 : static_cast<HostWord>(queue);
    }
    case NL_PRISK_POST_THREAD_TASK: {
      const auto* post = reinterpret_cast<const ThreadTaskPost*>(second);
      if (post == nullptr || post->task == nullptr) return -1;
      return platform::PostThreadTask(first, post->task, post->context) ? 1 : -1;
    }
    default:
      return -1;
  }
}

}  // namespace prisk
