// The manual page describes every command and option that the usage text lists.
#include "cli/CdCommands.h"
#include "cli/CliApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

using sonnelo::cli::CliApp;

namespace {

// The page's text with troff's escapes for minus signs, fonts and zero-width breaks removed.
std::string plainPage()
{
    // The path is fixed at compile time. If the file cannot be opened the text is simply empty,
    // which the test's check for the .TH line catches.
    std::ifstream in(SONNELO_SOURCE_DIR "/data/sonnelo-cli.1");
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    // The page writes an option as \-\-yes, while the usage text has --yes; without this no option
    // would match.
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP]|\\&)"), "");
    return page;
}

// The first word of each .TP heading in one section of the page.
std::set<std::string> headings(const std::string& page, const std::string& section)
{
    std::set<std::string> words;
    std::istringstream lines(page);
    std::string line;
    bool inSection = false;
    bool afterTp = false;
    while (std::getline(lines, line)) {
        if (line.rfind(".SH", 0) == 0) {
            // The whole line must match, so a heading with quotes or further words does not open
            // the section.
            inSection = line == ".SH " + section;
            continue;
        }
        if (inSection && afterTp) {
            std::smatch m;
            // Takes a line set in bold or italic and keeps its text up to the first space or
            // quote: .BI "--tracks " LIST gives --tracks.
            if (std::regex_match(line, m, std::regex(R"(\.[BI]{1,2}R? +"?([^" ]+).*)")))
                words.insert(m[1]);
        }
        // Set last, so that it holds for the line right after .TP and no other.
        afterTp = line == ".TP";
    }
    return words;
}

}  // namespace

TEST(CliManPage, DescribesEveryCommandAndOption)
{
    const std::string page = plainPage();
    ASSERT_NE(page.find(".TH SONNELO-CLI 1"), std::string::npos) << "data/sonnelo-cli.1 not read";
    const std::set<std::string> commands = headings(page, "COMMANDS");
    const std::set<std::string> options = headings(page, "OPTIONS");

    const std::string usage = std::string(CliApp::usageText()) + sonnelo::cli::cdUsageText();
    const std::regex commandLine(R"(\n  sonnelo-cli ([a-z-]+))");
    int commandCount = 0;
    for (std::sregex_iterator it(usage.begin(), usage.end(), commandLine), end; it != end;
         ++it, ++commandCount)
        EXPECT_EQ(commands.count((*it)[1]), 1u) << "no COMMANDS entry for " << (*it)[1];
    // Guards the loop above: if the usage layout changed and the pattern found nothing, no check
    // would run and the test would pass.
    EXPECT_GE(commandCount, 11);

    // Options count only where a bracket opens right before them, so [--tracks LIST] gives
    // --tracks. An option of several commands is counted each time it appears.
    const std::regex option(R"(\[(--[a-z][a-z-]*))");
    int optionCount = 0;
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it, ++optionCount)
        EXPECT_EQ(options.count((*it)[1]), 1u) << "no OPTIONS entry for " << (*it)[1];
    EXPECT_GE(optionCount, 5);
}
