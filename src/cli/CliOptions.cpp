/*
 * Parses one command's arguments against options and operands registered beforehand, and prints
 * usage errors. The chained setup calls come first; parse then walks the words once, passing
 * option values to the caller's callbacks as it meets them and collecting the rest as operands. A
 * refusal ends the walk and leaves its reason in m_strProblem, so callbacks and flags handled
 * before it have already taken effect.
 */
#include "cli/CliOptions.h"

#include "cli/ExitCodes.h"

namespace sonnelo::cli {

OptionParser& OptionParser::flag(const std::string& name, bool& given)
{
    // Keeps the address of the caller's bool, which must outlive parse. The empty accept is what
    // marks a flag.
    m_options.push_back(Option{name, {}, {}, &given});
    return *this;
}

OptionParser& OptionParser::option(const std::string& name, std::function<bool(const std::string&)> accept,
                                   const std::string& needs)
{
    m_options.push_back(Option{name, std::move(accept), needs, nullptr});
    return *this;
}

OptionParser& OptionParser::operands(std::vector<std::string> names, bool lastRepeats)
{
    m_operandNames = std::move(names);
    m_lastRepeatsFlg = lastRepeats;
    return *this;
}

const OptionParser::Option* OptionParser::find(const std::string& name) const
{
    for (const Option& option : m_options)
        if (option.name == name)
            return &option;
    return nullptr;
}

OptionParser::Outcome OptionParser::refuse(const std::string& problem)
{
    m_strProblem = problem;
    return Outcome::Refused;
}

OptionParser::Outcome OptionParser::parse(const std::vector<std::string>& args)
{
    m_operands.clear();
    m_strProblem.clear();
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is shorter than two characters and so counts as an operand.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            m_operands.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h")
            return Outcome::Help;
        // Only "--" words are split at "=": "--tracks=1-4" gives the name "--tracks", while "-t=4"
        // is looked up whole.
        const std::size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        const Option* option = find(name);
        if (!option)
            return refuse("unknown option " + name);
        if (!option->accept) {
            if (equals != std::string::npos)
                return refuse(name + " takes no value");
            *option->given = true;
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            // "--title=" hands accept an empty string, so accept decides whether that will do.
            value = a.substr(equals + 1);
        } else if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
            // Advancing i consumes the value, so the loop doesn't read it again as an operand.
            value = args[++i];
        } else {
            return refuse(option->needs);
        }
        if (!option->accept(value))
            return refuse(option->needs);
    }
    return countOperands() ? Outcome::Parsed : Outcome::Refused;
}

bool OptionParser::countOperands()
{
    const std::size_t wanted = m_operandNames.size();
    if (m_operands.size() < wanted) {
        std::string missing;
        // With two operands wanted and none given, both names are joined by " and ".
        for (std::size_t n = m_operands.size(); n < wanted; ++n)
            missing += (missing.empty() ? "" : " and ") + m_operandNames[n];
        m_strProblem = "missing " + missing;
        return false;
    }
    // A repeating last operand lifts the upper limit only; each name still needs at least one
    // value.
    if (m_operands.size() > wanted && !(m_lastRepeatsFlg && wanted > 0)) {
        m_strProblem = "unexpected argument " + m_operands[wanted];
        return false;
    }
    return true;
}

int usageError(std::FILE* err, const std::string& command, const std::string& problem)
{
    std::fprintf(err, "sonnelo-cli: %s%s%s; see sonnelo-cli --help\n", command.c_str(),
                 command.empty() ? "" : ": ", problem.c_str());
    return kExitUsage;
}

}  // namespace sonnelo::cli
