// The flags of partivo-cli's commands: one parser for every command, the flags that every run
// takes (--buffer, --overwrite, --resume) and the usage errors with their exit code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/term_host.h"

namespace partivo::cli {

// A word on the command line that the command cannot take; the message names it.
struct UsageError {
    std::string message;
};

class OptionParser {
  public:
    // A flag without a value ("--no-batch").
    void Flag(const std::string& name, std::function<void()> apply);
    // A flag with a value, as the next word or after "=" ("--buffer 64KB", "--buffer=64KB").
    // apply raises UsageError for a value it refuses.
    void Value(const std::string& name, std::function<void(const std::string&)> apply);
    // A flag whose value may be left out ("--recovery", "--recovery 2", "--recovery=2"): the next
    // word is its value only when it is a whole number. apply gets "" without a value.
    void OptionalNumber(const std::string& name, std::function<void(const std::string&)> apply);

    // Reads argv[1] onwards and returns the words that are not flags, in order. Flags may stand
    // anywhere among them; after "--" every word is a plain one, and "-" alone is one too.
    // UsageError for an unknown flag, a missing value, or a value given to a flag without one.
    std::vector<std::string> Parse(int argc, char** argv) const;

  private:
    struct Option {
        std::string name;
        bool takesValue;
        bool valueOptional;
        std::function<void(const std::string&)> apply;
    };
    std::vector<Option> options_;
};

// What every run takes from the command line.
struct RunOptions {
    int64_t buffer = 1048576;
    AnswerPolicy overwrite = AnswerPolicy::Ask;
    AnswerPolicy resume = AnswerPolicy::Ask;
};

// Adds --buffer, --overwrite and --resume, written into options.
void AddRunOptions(OptionParser& parser, RunOptions& options);

// The help lines of AddRunOptions' flags and --help.
extern const char* const kRunOptionsHelp;
// The exit codes, as --help lists them.
extern const char* const kExitCodesHelp;

// A whole number from low to high, or UsageError naming the flag.
int64_t ParseRange(const std::string& flag, const std::string& text, int64_t low, int64_t high);

// --help or -h before any "--".
bool WantsHelp(int argc, char** argv);

// Prints the message and the way to the command's help on stderr; returns kExitUsage.
int UsageFailure(const char* command, const std::string& message);

// A command that checks one data file where it lies (verify NAME.sha256, repair NAME.par2) and
// takes no flag but --help.
struct DataFileCommand {
    const char* name;     // "verify", as the usage errors name the command
    const char* help;     // printed for --help
    const char* oneOnly;  // the usage error before a second file's name
    const char* noFile;   // the usage error when no file is given
};

// Reads such a command's line into path. False when the command ends there, with exitCode:
// kExitOk once the help is printed, kExitUsage once a usage error is told on stderr (a second
// file, a flag, no file or an empty one).
bool ReadDataFileArgument(int argc, char** argv, const DataFileCommand& command, std::string& path,
                          int& exitCode);

}  // namespace partivo::cli
