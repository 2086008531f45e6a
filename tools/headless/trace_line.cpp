// The trace line reader. Lines are flat JSON objects whose fields are
// numbers or lists, so a field is found by its quoted name and a colon.
#include "tools/headless/trace_line.h"

#include <cstdlib>
#include <sstream>

namespace {
size_t FieldStart(const std::string& line, const std::string& field) {
  std::string key = "\"" + field + "\":";
  size_t at = line.find(key);
  return at == std::string::npos ? at : at + key.size();
}
}  // namespace

bool TraceHas(const std::string& line, const std::string& field) {
  return FieldStart(line, field) != std::string::npos;
}

int64_t TraceNumber(const std::string& line, const std::string& field, int64_t missing) {
  size_t at = FieldStart(line, field);
  if (at == std::string::npos) return missing;
  return std::strtoll(line.c_str() + at, nullptr, 10);
}

std::vector<std::string> TraceStrings(const std::string& line, const std::string& field) {
  std::vector<std::string> out;
  size_t at = FieldStart(line, field);
  if (at == std::string::npos || at >= line.size() || line[at] != '[') return out;
  size_t i = at + 1;
  while (i < line.size() && line[i] == '"') {
    std::string s;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      s += line[i];
    }
    out.push_back(s);
    i += 1;  // closing quote
    if (i < line.size() && line[i] == ',') ++i;
  }
  return out;
}

std::vector<int64_t> TraceNumbers(const std::string& line, const std::string& field) {
  std::vector<int64_t> out;
  size_t at = FieldStart(line, field);
  if (at == std::string::npos) return out;
  // The field's list ends where its brackets balance.
  size_t end = at;
  int depth = 0;
  for (; end < line.size(); ++end) {
    if (line[end] == '[') ++depth;
    if (line[end] == ']' && --depth <= 0) break;
  }
  std::string body = line.substr(at, end - at);
  for (char& c : body) {
    if (c == '[' || c == ']' || c == ',') c = ' ';
  }
  std::istringstream in(body);
  int64_t v;
  while (in >> v) out.push_back(v);
  return out;
}
