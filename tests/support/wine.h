// Whether the Windows build runs under Wine, for the few places a test shows Wine departing
// from Windows. False on Linux.
#pragma once

namespace prisk_test {

bool RunningUnderWine();

}  // namespace prisk_test
