// The commands of partivo-cli. Each lives in its own file and is listed in main.cpp's table.
// A command gets argv with its own name in argv[0] and returns the exit code (term_host.h).
#pragma once

namespace partivo {

int RunSplitCommand(int argc, char** argv);    // split FILE (--size SIZE | --preset N)
int RunEqualCommand(int argc, char** argv);    // equal FILE --count N
int RunTwoCommand(int argc, char** argv);      // two FILE --offset SIZE [--from-back]
int RunLinesCommand(int argc, char** argv);    // lines FILE (--size SIZE | --lines N | --count N)
int RunJoinCommand(int argc, char** argv);     // join OUT FILE...
int RunRestoreCommand(int argc, char** argv);  // restore DATAFILE (--into DIR | --to FILE)
int RunVerifyCommand(int argc, char** argv);   // verify NAME.sha256
int RunRepairCommand(int argc, char** argv);   // repair NAME.par2

}  // namespace partivo
