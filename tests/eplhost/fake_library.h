// A small library of the host's own making, living in the test process: a descriptor with the
// counts the host checks, commands that record every call they get and do what a test asks,
// and a class with construct, free and copy commands. It shows exactly what the host passes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "host/abi.h"

namespace fake {

// Command indexes of the fake catalogue.
enum Command : int {
  kEchoText =
      0,  // text (文本, required), int (次数, default 8), bool (开关, may be left out) -> text
  kBytes = 1,       // -> byte set
  kAny = 2,         // any (数据) -> none
  kTextArray = 3,   // -> array of texts
  kOutputs = 4,     // text variable (返回文本, 0x6), int variable (位置, 0x6) -> none
  kStaticText = 5,  // -> a text the host never allocated
  kFreesArg = 6,    // text (文本) -> none; releases its argument, which it must not
  kInt64 = 7,       // -> int64
  kDouble = 8,      // -> double
  kDate = 9,        // -> date-time
  kBool = 10,       // -> bool
  kNewObject = 11,  // -> a new object (class code 4)
  kAppend = 12,     // any (数据), further values allowed -> none
  kStruct = 18,     // the class's construct command
  kRelease = 19,    // free command
  kCopy = 20,       // copy command: object (对象)
  kMethod = 21,     // a method: int (数值) -> int
};

// One argument record as the command saw it, copied out of the packed host record (whose
// 8-byte field is not aligned for direct reads on x86-64).
struct Seen {
  prisk::DataType type;
  uint64_t value;  // the whole value field
  void* address;   // the value field read as an address
  int32_t int32;   // its first four bytes as an integer
};

// One call as the command saw it. Texts and byte sets behind the records are copied out,
// since the host releases them after the call.
struct Call {
  int command;
  int32_t count;
  std::vector<Seen> records;
  std::vector<std::string> texts;    // per record: the text or byte-set bytes, if any
  std::vector<void*> blockContents;  // per class record: what its data block held
};

// What the fake commands do; each test sets what it needs.
using Behaviour = std::function<void(int command, prisk::HostValue* result, int32_t count,
                                     prisk::HostValue* args)>;

struct Library {
  std::vector<Call> calls;
  Behaviour behaviour;
  prisk::NotifyFunction callback = nullptr;
  // Fake class objects still alive (construct adds, free removes).
  int liveObjects = 0;
};

// The library's state for this test; reset by Attach.
Library& State();

// A host attached to the fake descriptor (fresh state, callback handed over).
std::unique_ptr<eplhost::Host> Attach();

// Host memory through the callback the host handed over, as a library gets it.
void* HostAlloc(int32_t size);
void HostFree(void* block);
char* HostText(const std::string& text);

}  // namespace fake
