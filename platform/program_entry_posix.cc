// The entry on POSIX systems: the arguments are bytes, taken as they are.
#include "platform/program_entry.h"

int main(int argc, char** argv) {
  return programMain(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
}
