#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace sonnelo::cli {

// The arguments of one command: its options, in any order among its operands, and the
// operands it takes. An option is a flag (--yes) or takes a value (--tracks 1-4, or
// --tracks=1-4). A word that begins with "--" is never taken as a value, so that a
// forgotten value is told as such (`--title --help`); a text that begins with "--" is
// given as --title=--text. "--" ends the options: what follows is operands only.
// --help and -h ask for the command's usage.
class OptionParser {
public:
    enum class Outcome { Parsed, Help, Refused };

    // A flag: set to true when given.
    OptionParser& flag(const std::string& name, bool& given);
    // An option that takes a value; accept refuses a value by returning false, and the
    // problem is then needs ("--pregap needs whole seconds from 0 to 65535").
    OptionParser& option(const std::string& name, std::function<bool(const std::string&)> accept,
                         const std::string& needs);
    // The operands in order, as the usage names them; the last one may repeat (FILE...).
    OptionParser& operands(std::vector<std::string> names, bool lastRepeats = false);

    Outcome parse(const std::vector<std::string>& args);

    const std::vector<std::string>& operandValues() const { return m_operands; }
    // The problem of a refused parse, in a few words ("unknown option --foo").
    const std::string& problem() const { return m_strProblem; }

private:
    struct Option {
        std::string name;
        std::function<bool(const std::string&)> accept;  // empty for a flag
        std::string needs;
        bool* given = nullptr;
    };

    const Option* find(const std::string& name) const;
    Outcome refuse(const std::string& problem);
    bool countOperands();

    std::vector<Option> m_options;
    std::vector<std::string> m_operandNames;
    bool m_lastRepeatsFlg = false;
    std::vector<std::string> m_operands;
    std::string m_strProblem;
};

// Prints "sonnelo-cli: COMMAND: PROBLEM; see sonnelo-cli --help" (without the command
// part when command is empty) and returns the usage exit status.
int usageError(std::FILE* err, const std::string& command, const std::string& problem);

}  // namespace sonnelo::cli
