// Reading the fields of one line of the trace runner's output: the reader
// that the route finder and the tests share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether the line has the field at its top level.
bool TraceHas(const std::string& line, const std::string& field);
// A numeric field, or `missing` when the line has none.
int64_t TraceNumber(const std::string& line, const std::string& field, int64_t missing);
// A field that is a list of strings ("audio"), unescaped.
std::vector<std::string> TraceStrings(const std::string& line, const std::string& field);
// Every number in a field that is a list of numbers or of lists ("cells", "apples").
std::vector<int64_t> TraceNumbers(const std::string& line, const std::string& field);
