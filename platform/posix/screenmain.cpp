// main() of the screen programs.
#include "platform/posix/entry.h"

int main(int argc, char** argv) { return platform::posix::RunScreenProgram(argc, argv); }
