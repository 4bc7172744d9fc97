// How a command is defined: the host's calling convention, and the guard every body runs under
// so that nothing thrown inside a command (std::bad_alloc included) reaches the host.
//
//   PRISK_DEFINE_COMMAND(PriskURLEncode) { ... }   a command: its result starts cleared, and a
//                                                  failure leaves it cleared (null text, null byte
//                                                  set, 0, false: the empty result of every type)
//   PRISK_DEFINE_METHOD(GetStringValue) { ... }    a class method: the result record stays as it
//                                                  stands when the body fails
//
// The body sees `result`, `argCount` and `args`, each of which it may leave unused.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/abi.h"

// The signature of a command function, as the descriptor's function array holds it.
#define PRISK_COMMAND(Name) \
  void PRISK_CDECL Name(::prisk::HostValue* result, int32_t argCount, ::prisk::HostValue* args)

namespace prisk {

using CommandBody = void (*)(HostValue* result, int32_t argCount, HostValue* args);

enum class ResultRule {
  kClear,  // commands: the value field is zero before the body runs and after a failure
  kKeep,   // class methods: whatever the body wrote before failing (or the host's record) stays
};

inline void ClearResult(HostValue* result) noexcept {
  if (result != nullptr) std::memset(result->raw, 0, sizeof(result->raw));
}

inline void RunCommandBody(ResultRule rule, CommandBody body, HostValue* result, int32_t argCount,
                           HostValue* args) noexcept {
  if (rule == ResultRule::kClear) ClearResult(result);
  try {
    body(result, argCount, args);
  } catch (...) {
    if (rule == ResultRule::kClear) ClearResult(result);
  }
}

// Runs `body` under the guard inside a command that needs a guarded stretch of its own; on a
// throw the result's value field is cleared.
template <class Body>
void RunGuarded(HostValue* result, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    ClearResult(result);
  }
}

}  // namespace prisk

#define PRISK_DEFINE_GUARDED_(Name, rule) \
  static void Name##Body(::prisk::HostValue* result, int32_t argCount, ::prisk::HostValue* args); \
  PRISK_COMMAND(Name) { ::prisk::RunCommandBody(rule, &Name##Body, result, argCount, args); } \
  static void Name##Body([[maybe_unused]] ::prisk::HostValue* result, \
                         [[maybe_unused]] int32_t argCount, \
                         [[maybe_unused]] ::prisk::HostValue* args)

#define PRISK_DEFINE_COMMAND(Name) PRISK_DEFINE_GUARDED_(Name, ::prisk::ResultRule::kClear)
#define PRISK_DEFINE_METHOD(Name) PRISK_DEFINE_GUARDED_(Name, ::prisk::ResultRule::kKeep)
