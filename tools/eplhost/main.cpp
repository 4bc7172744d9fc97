// eplhost: the EPL host stand-in on the command line (describe, call, run).
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "cli_call.h"
#include "console.h"
#include "describe.h"
#include "host.h"
#include "json_runner.h"
#include "library_loader.h"
#include "run_error.h"

namespace {

// Reads the command line from left to right: general options, then a verb, then what belongs to
// that verb. The verb's options are checked and its input files opened before Host::Open loads the
// library, so a mistyped option or a missing file is reported without running library code. The
// opened host is then handed to the describe functions, to RunCliCall or to a JsonRunner. Bad
// input goes through Fail and ends with code 2; call returns the code RunCliCall gives, and run
// returns 1 when lines failed.
constexpr int kBadInput = 2;

// A raw string: a closing parenthesis directly followed by a double quote would end it early, so
// the text must not contain that pair.
const char kUsage[] =
    R"(usage: eplhost [OPTIONS] VERB ...

Loads an EPL support library as the EPL host does (GetNewInf, descriptor check, callback with
an allocation registry) and uses it.

Options (before the verb):
  --lib PATH, --lib=PATH     the library to load (default: the one built beside eplhost)
  --copy-convention=host     assignment of class variables calls the copy command on a
                             destination that keeps its own object (default)
  --copy-convention=block    assignment releases the destination's object, copies the
                             source's data block over it, then calls the copy command
  --help                     this text

Verbs:
  describe [NAME | --json | --markdown [--examples FILE]]
      The catalogue: categories, commands with their arguments, data types and constants.
      NAME (Chinese or English, any case, or #index) prints that one command; a name that is
      none names the closest commands.
      --json prints one JSON object instead (texts in UTF-8, no addresses).
      --markdown prints the command reference in the layout of EPL's help (docs/commands.md),
      with the example of each command and the hand-written parts taken from FILE
      (docs/command_examples.md).

  call [--out FILE] [--json TEXT] CMD [ARG...]
      Calls one command and prints its result: texts as UTF-8, numbers, byte sets as
      upper-case hex (or, with --out FILE, written to FILE), (null) for a null text or byte
      set; then each output argument as NAME=value.
      CMD is a Chinese name, an English name or #index. Each ARG is read by the declared type
      of its argument:
        text       UTF-8 text (converted to ANSI), or hex:BYTES for exact bytes
        byte set   hex bytes, or @FILE for the contents of a file
        int, int64 decimal or 0x hexadecimal numbers, or constants as EPL writes
                   them: #URL编码.UTF8, #HTTP标记.禁止重定向
        double     decimal numbers
        bool       真, 假, true, false, 1 or 0
        date       "YYYY-MM-DD HH:MM:SS"
        any type   prefixed text:, bin:, int:, int64:, short:, byte:, float:, double:,
                   bool:, date: or sub: (text when there is no prefix)
        class      new (a fresh constructed object) or absent (a data block holding null)
        output     a variable starting at the given value (text or integer)
        -          leaves the argument out (its declared default, if it has one)
      A class method is called on a fresh constructed object; with --json TEXT, the object
      first parses TEXT (解析), so that  call --json '{"a":1}' 取整数属性 a  prints 1.
      A text result that is valid UTF-8 (澄砾ANSI转UTF8's) is shown as what it is: as UTF-8
      with its hex when it is not GBK, else as GBK followed by its UTF-8 reading and hex.

  run [--var NAME=VALUE]... [FILE]
      JSON lines from FILE or standard input, one answer line per input line; a line starting
      with # is a comment (no answer). Placeholders are filled in before a line runs: {{NAME}}
      with a --var value (e.g. --var HTTP=http://127.0.0.1:8080 for the examples), {{hex:K}}
      with the hex of request K's text or byte-set result (FILE only), {{out:NAME}} with
      output variable NAME's latest value. The requests:
        {"new":"V"}  {"free":"V"}  {"assign":"DST","from":"SRC"}  {"audit":true}
        {"call":CMD,"self":"V","args":[ARG...]}
        {"call":...,"during":[REQUEST...],"after_ms":N}   (REQUESTs run while CMD waits)
      See docs/eplhost.md for the argument and answer forms.

Exit codes: 0 success; 1 the library broke a host rule (bad result block, bad free, leak), or
a line of run failed (answered "ok":false, or could not be read); 2 bad input (unknown
command, wrong argument count, bad number or hex, missing file, library that does not load).
)";

// Writes to standard error, so standard output carries nothing but results. It does not exit:
// callers write `return Fail(...)` to pass the code on.
int Fail(const std::string& message) {
  std::cerr << "eplhost: " << message << "\n(eplhost --help lists the verbs and options)\n";
  return kBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  // Comes first, ahead of the help text and of any error message.
  eplhost::UseBinaryStandardStreams();
  std::vector<std::string> args = eplhost::CommandLineArguments(argc, argv);
  std::string library = eplhost::DefaultLibraryPath();
  eplhost::CopyConvention convention = eplhost::CopyConvention::kHost;

  size_t i = 0;
  // rfind with position 0 is a prefix test. The loop stops at the first argument without leading
  // dashes, so in `--lib X run --var A=1` it ends at "run", and --var is left for the verb.
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    const std::string& option = args[i];
    if (option == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (option == "--lib") {
      if (i + 1 >= args.size()) return Fail("--lib needs a path");
      // The increment consumes the path, and the loop's own ++i then steps past it; a path that
      // itself starts with "--" is therefore still taken as the path.
      library = args[++i];
    } else if (option.rfind("--lib=", 0) == 0) {
      library = option.substr(6);
    } else if (option == "--copy-convention=host") {
      convention = eplhost::CopyConvention::kHost;
    } else if (option == "--copy-convention=block") {
      convention = eplhost::CopyConvention::kBlock;
    } else {
      return Fail("unknown option " + option);
    }
  }
  if (i >= args.size()) return Fail("no verb given");
  const std::string verb = args[i++];
  // Checked here so that the plain else branches further down can take the verb to be run.
  if (verb != "describe" && verb != "call" && verb != "run") return Fail("unknown verb " + verb);

  try {
    // Options of the verb are checked before the library is loaded.
    bool json = false;
    bool markdown = false;
    std::string examplesFile;
    std::string describeName;
    eplhost::CliCallOptions callOptions;
    // Used by call; run gets the same choice through the JsonRunner constructor, and describe has
    // no use for it.
    callOptions.convention = convention;
    std::string runFile;
    std::vector<std::pair<std::string, std::string>> runValues;
    if (verb == "describe") {
      for (; i < args.size(); ++i) {
        if (args[i] == "--json") {
          json = true;
        } else if (args[i] == "--markdown") {
          markdown = true;
        } else if (args[i] == "--examples") {
          if (i + 1 >= args.size()) return Fail("--examples needs a file");
          examplesFile = args[++i];
        } else if (args[i].rfind("--", 0) != 0 && describeName.empty()) {
          // One name at most: a second plain word finds describeName filled and ends in the error
          // below.
          describeName = args[i];
        } else {
          return Fail("describe: unknown argument " + args[i]);
        }
      }
      if (!describeName.empty() && (json || markdown)) {
        return Fail("describe NAME prints one command as text: no --json or --markdown");
      }
      if (json && markdown) return Fail("describe: --json and --markdown exclude each other");
      if (!examplesFile.empty() && !markdown) return Fail("describe: --examples needs --markdown");
    } else if (verb == "call") {
      // Stops at the first argument that is neither option. That one is the command, and what
      // follows goes to it untouched, even words that begin with dashes.
      while (i < args.size() && (args[i] == "--out" || args[i] == "--json")) {
        if (i + 1 >= args.size()) return Fail(args[i] + " needs a value");
        (args[i] == "--out" ? callOptions.outFile : callOptions.json) = args[i + 1];
        // Kept apart from the text itself, so that an empty TEXT still counts as given. It reads
        // args[i], so it has to stay before the step by two.
        callOptions.hasJson = callOptions.hasJson || args[i] == "--json";
        i += 2;
      }
      if (i >= args.size()) return Fail("call: no command given");
    } else {
      for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        std::string value;
        if (args[i] == "--var") {
          if (i + 1 >= args.size()) return Fail("--var needs NAME=VALUE");
          value = args[++i];
        } else if (args[i].rfind("--var=", 0) == 0) {
          value = args[i].substr(6);
        } else {
          return Fail("run: unknown option " + args[i]);
        }
        const size_t equals = value.find('=');
        // The split is at the first equals sign: A=b=c gives the name A and the value b=c. An
        // empty value is accepted, an empty name is not.
        if (equals == std::string::npos || equals == 0) return Fail("--var needs NAME=VALUE");
        runValues.emplace_back(value.substr(0, equals), value.substr(equals + 1));
      }
      // i now stands at the file name or at the end, so one more argument behind it is one too
      // many.
      if (i + 1 < args.size()) return Fail("run takes at most one file");
      if (i < args.size()) runFile = args[i];
    }

    std::string examples;
    if (!examplesFile.empty()) {
      // Binary mode keeps the bytes as they are in the file, line breaks included.
      std::ifstream in(examplesFile, std::ios::binary);
      if (!in) return Fail("cannot read " + examplesFile);
      examples.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::ifstream runInput;
    std::set<int64_t> namedResults;
    if (!runFile.empty()) {
      // The results that later lines name ({{hex:K}}) are the only ones kept.
      std::ifstream scan(runFile, std::ios::binary);
      if (!scan) return Fail("cannot read " + runFile);
      namedResults = eplhost::JsonRunner::ResultsNamedIn(scan);
      // The scan has used up its own stream, so the file is opened a second time for the run
      // itself. Standard input cannot be read twice; there namedResults stays empty and no results
      // are kept.
      runInput.open(runFile, std::ios::binary);
      if (!runInput) return Fail("cannot read " + runFile);
    }

    std::string error;
    std::unique_ptr<eplhost::Host> host = eplhost::Host::Open(library, error);
    // On failure Open gives null and leaves the reason in error.
    if (host == nullptr) return Fail(error);

    if (verb == "describe") {
      if (json) {
        std::cout << eplhost::DumpAnswer(eplhost::DescribeJson(*host)) << '\n';
      } else if (markdown) {
        std::cout << eplhost::DescribeMarkdown(*host, examples);
      } else if (!describeName.empty()) {
        std::cout << eplhost::DescribeCommand(*host, describeName);
      } else {
        std::cout << eplhost::DescribeText(*host);
      }
      return 0;
    }
    if (verb == "call") {
      // The check in the option loop above guarantees that a command is there; the rest, possibly
      // nothing, are its arguments.
      const std::string command = args[i++];
      std::vector<std::string> callArgs(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      return eplhost::RunCliCall(*host, command, callArgs, callOptions, std::cout, std::cerr);
    }
    // Holds a reference to the host. Being declared after it, the runner is destroyed first.
    eplhost::JsonRunner runner(*host, convention);
    for (const auto& [name, value] : runValues) runner.SetVariable(name, value);
    // Values and kept requests have to be in place before RunStream, which fills placeholders
    // while it reads.
    runner.KeepResultsOf(std::move(namedResults));
    const int64_t failed = runner.RunStream(runFile.empty() ? std::cin : runInput, std::cout);
    // Done whether or not lines failed, and while the host is still open.
    runner.ReleaseAll();
    if (failed != 0) {
      std::cerr << "eplhost: " << failed << " line(s) failed (answered \"ok\":false)\n";
      return 1;
    }
    return 0;
  } catch (const eplhost::RunError& e) {
    return Fail(e.what());
  } catch (const std::exception& e) {
    // Same outcome as for RunError: a standard exception from the library host, JSON or memory
    // allocation ends as code 2 with its message and does not terminate the process.
    return Fail(e.what());
  }
}
