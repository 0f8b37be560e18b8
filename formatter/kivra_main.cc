// KIVRA: formats one C or C++ source file into a copy beside it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formatter/command_line.h"
#include "formatter/console_texts.h"
#include "formatter/layout.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/interrupts.h"
#include "platform/program_entry.h"
#include "platform/shared_texts.h"
#include "platform/text_stream.h"
#include "platform/version.h"

int programMain(const std::vector<std::string>& arguments) {
  namespace texts = kivra::texts;
  platform::ignoreWriteSignals();
  platform::removeTemporaryOnInterrupt();
  platform::Console console;
  console.putLine(texts::kTitle);
  console.putLine(platform::texts::kAuthorLine);
  console.putLine("");

  if (platform::asksForVersion(arguments)) {
    console.putLine(platform::versionLine("kivra"));
    return 0;
  }
  std::vector<std::string_view> args(arguments.begin(), arguments.end());
  kivra::CommandLine commandLine = kivra::parseCommandLine(args);
  // No argument at all, or only options: nothing to format, so say how.
  if (!commandLine.inputName) {
    for (const auto& line : texts::kUsage) console.putLine(line);
    return 0;
  }
  const std::string& inputName = *commandLine.inputName;

  platform::DosFileInput in(inputName);
  if (!in.isOpen()) {
    console.putFormatted(texts::kOpenFailure, inputName);
    return 0;
  }

  // The output takes the place of what stands under its name: if that is the
  // source under this or any other name (an earlier run's output, a link),
  // the source would be lost.
  std::string outputName = kivra::makeOutputName(inputName);
  std::optional<platform::FileIdentity> source = in.identity();
  if (outputName == inputName || (source && platform::isSameFile(outputName, *source))) {
    console.putLineFormatted(texts::kSameFile, outputName);
    return 0;
  }
  platform::DosFileOutput out(outputName);
  if (!out.isOpen()) {
    console.putFormatted(texts::kOpenFailure, outputName);
    return 0;
  }

  kivra::formatFile(in, out, commandLine.options);

  // A source that could not be read to its end gives no output at all: an
  // earlier output under the name stays as it was.
  bool readFailed = in.failed();
  in.close();
  if (readFailed) {
    out.discard();
    console.putLineFormatted(texts::kReadFailure, inputName);
  } else if (!out.close()) {
    console.putLineFormatted(platform::texts::kWriteFailure, outputName);
  } else {
    console.putLine(texts::kDone);
  }
  return 0;
}
