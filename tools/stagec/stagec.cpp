// The stage compiler's command line: compile, or check that an output is up to date.
#include "tools/stagec/stagec.h"

#include <cstring>
#include <fstream>
#include <string>

#include "tools/stagesrc/stage_source.h"

namespace {

const char* const kUsage = "usage: sorakake-stagec [--check] SOURCE OUTPUT\n";

// 1-based number of the first line where two texts differ.
int FirstDifferentLine(const std::string& a, const std::string& b) {
  int line = 1;
  for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
    if (a[i] == '\n') ++line;
  }
  return line;
}

}  // namespace

// The two paths may sit anywhere among the options, and --check may be repeated.
int RunStagec(int argc, char** argv, std::FILE* err) {
  bool check = false;
  const char* paths[2] = {nullptr, nullptr};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(err, "sorakake-stagec: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    } else if (count < 2) {
      paths[count++] = argv[i];
    } else {
      std::fprintf(err, "sorakake-stagec: unexpected argument '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (count != 2) {
    std::fprintf(err, "%s", kUsage);
    return 2;
  }
  const std::string sourcePath = paths[0], outputPath = paths[1];

  std::string text;
  // The source is read and compiled in both modes, so --check also fails on a source that does not
  // parse.
  if (!ReadWholeFile(sourcePath, text)) {
    std::fprintf(err, "%s: cannot read the source\n", sourcePath.c_str());
    return 1;
  }
  StageSource source;
  SourceError error;
  if (!ParseStageSource(text, source, error)) {
    std::fprintf(err, "%s\n", FormatSourceError(sourcePath, error).c_str());
    return 1;
  }
  const std::string compiled = StageFileText(source);

  if (check) {
    std::string existing;
    if (!ReadWholeFile(outputPath, existing)) {
      std::fprintf(err, "%s: missing; compile %s (scripts/build-stages.sh)\n", outputPath.c_str(), sourcePath.c_str());
      return 1;
    }
    // Compares byte for byte, so even a change in line endings makes the output count as stale.
    if (existing != compiled) {
      std::fprintf(err, "%s:%d: differs from what %s compiles to; run scripts/build-stages.sh\n", outputPath.c_str(),
                   FirstDifferentLine(existing, compiled), sourcePath.c_str());
      return 1;
    }
    return 0;
  }

  // trunc replaces any earlier output. Calling close() before testing the stream means that a
  // failure while flushing on close is also reported.
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  out.write(compiled.data(), static_cast<std::streamsize>(compiled.size()));
  out.close();
  if (!out) {
    std::fprintf(err, "%s: cannot write the stage file\n", outputPath.c_str());
    return 1;
  }
  return 0;
}
