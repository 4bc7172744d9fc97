// The `run` interpreter: one JSON request per line, one JSON answer per request, in order. The
// line format is a fixed interface that scripts outside the project rely on.
#pragma once

#include <istream>
#include <ostream>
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
  // Every line of `in`, each answer written to `out` as soon as it is known.
  void RunStream(std::istream& in, std::ostream& out);

  // Frees every class variable and output variable, as the host does when the program ends.
  void ReleaseAll();

  ClassVariables& Variables() { return variables_; }

 private:
  Json Call(const Json& request);
  Json AuditAnswer() const;

  Host& host_;
  ClassVariables variables_;
  OutputVariables outputs_;
  CopyConvention convention_;
  ContentForm form_ = ContentForm::kExpanded;  // kRaw while RunStream writes the answers
};

// JSON text of an answer: UTF-8, no spaces, malformed bytes replaced; raw contents
// (ContentForm::kRaw) in their answer forms.
std::string DumpAnswer(const Json& answer);
// The same, written to `out` as it is made.
void WriteAnswer(const Json& answer, std::ostream& out);

}  // namespace eplhost
