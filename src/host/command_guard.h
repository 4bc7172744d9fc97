// The guard every command body runs under: nothing thrown inside a command reaches the host.
#pragma once

#include <cstring>

#include "host/abi.h"

namespace prisk {

// Runs `body`; if it throws anything (std::bad_alloc included) the result's value field is
// cleared, which is the empty result of every type (null text, null byte set, 0, false).
template <class Body>
void RunGuarded(HostValue* result, Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    if (result != nullptr) std::memset(result->raw, 0, sizeof(result->raw));
  }
}

}  // namespace prisk

// Defines a command function with the host's calling convention.
#define PRISK_COMMAND(Name) \
  void PRISK_CDECL Name(::prisk::HostValue* result, int32_t argCount, ::prisk::HostValue* args)
