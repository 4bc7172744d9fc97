// The `run` interpreter: one JSON request per line, one JSON answer per request, in order. The
// line format is a fixed interface that scripts outside the project rely on.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <set>
#include <string>

#include "json_types.h"

#include "class_variables.h"
#include "host.h"
#include "marshal.h"

namespace eplhost {

class JsonRunner {
 public:
  explicit JsonRunner(Host& host, CopyConvention convention = CopyConvention::kHost)
      : host_(host), variables_(host), outputs_(host.Registry()), convention_(convention) {}

  void SetCopyConvention(CopyConvention convention) { convention_ = convention; }

  // One request -> its answer; never throws for a request it cannot carry out.
  Json Answer(const Json& request);
  // One input line -> one answer line (without the line break).
  std::string AnswerLine(const std::string& line);
  // Every line of `in`, each answer written to `out` as soon as it is known; a line starting
  // with "#" is a comment and gets no answer. Placeholders in a line are filled in first:
  // {{NAME}} with a value given to SetVariable, {{hex:K}} with the bytes (hex) of the text or
  // byte-set result of request K (1-based, comments not counted; only for the requests given
  // to KeepResultsOf), {{out:NAME}} with the latest value of output variable NAME (a JSON
  // number or string). Returns how many lines failed: answered ok:false, or could not be read
  // (a line too long for the memory left gets an error answer and the next line runs).
  int64_t RunStream(std::istream& in, std::ostream& out);

  void SetVariable(const std::string& name, const std::string& value) { values_[name] = value; }
  void KeepResultsOf(std::set<int64_t> requests) { kept_ = std::move(requests); }
  // The request numbers that a script's {{hex:K}} placeholders name.
  static std::set<int64_t> ResultsNamedIn(std::istream& script);

  // Frees every class variable and output variable, as the host does when the program ends.
  void ReleaseAll();

  ClassVariables& Variables() { return variables_; }

 private:
  Json Call(const Json& request);
  Json AuditAnswer() const;
  std::string FillPlaceholders(const std::string& line) const;
  void Remember(int64_t request, const Json& answer);

  Host& host_;
  ClassVariables variables_;
  OutputVariables outputs_;
  CopyConvention convention_;
  ContentForm form_ = ContentForm::kExpanded;  // kRaw while RunStream writes the answers
  std::map<std::string, std::string> values_;  // {{NAME}}
  std::set<int64_t> kept_;                     // requests whose results {{hex:K}} names
  std::map<int64_t, std::string> results_;     // their results, as hex
  std::map<std::string, Json> outValues_;      // {{out:NAME}}
};

// JSON text of an answer: UTF-8, no spaces, malformed bytes replaced; raw contents
// (ContentForm::kRaw) in their answer forms.
std::string DumpAnswer(const Json& answer);
// The same, written to `out` as it is made.
void WriteAnswer(const Json& answer, std::ostream& out);

}  // namespace eplhost
