// The library's exports: GetNewInf (the only one EPL needs) and, on Linux, the notify entry.
#include "host/descriptor.h"
#include "host/notify.h"

#if defined(_WIN32)
#define PRISK_EXPORT __declspec(dllexport)
#else
#define PRISK_EXPORT __attribute__((visibility("default")))
#endif

extern "C" PRISK_EXPORT const prisk::LibInfo* PRISK_STDCALL GetNewInf() {
  return &prisk::LibraryDescriptor();
}

#if !defined(_WIN32)
extern "C" PRISK_EXPORT prisk::HostWord PriskHttp_ProcessNotifyLib(int32_t message,
                                                                   prisk::HostParam first,
                                                                   prisk::HostParam second) {
  return prisk::ProcessNotifyLib(message, first, second);
}
#endif
