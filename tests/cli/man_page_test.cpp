// The manual page names every long option that vantok and vantok find-key
// take: the options come from the tables getopt_long reads, so an option
// added to either shows up here until the page documents it.
#include <getopt.h>

#include <cctype>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "options.hpp"

namespace {

std::string ManPage() {
    std::ifstream in(VANTOK_MAN_PAGE);
    EXPECT_TRUE(in) << "cannot read " << VANTOK_MAN_PAGE;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "--no-header" as roff writes it: every hyphen escaped, "\-\-no\-header".
std::string InRoff(const std::string& name) {
    std::string roff = "\\-\\-";
    for (char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
    return roff;
}

// Whether the page names the option whole, not as the start of a longer one.
bool Names(const std::string& page, const std::string& name) {
    const std::string roff = InRoff(name);
    for (auto at = page.find(roff); at != std::string::npos; at = page.find(roff, at + 1)) {
        const std::size_t end = at + roff.size();
        const bool longer = end < page.size() && (std::isalnum(static_cast<unsigned char>(page[end])) ||
                                                  page.compare(end, 2, "\\-") == 0);
        if (!longer) return true;
    }
    return false;
}

TEST(ManPage, NamesEveryLongOption) {
    const std::string page = ManPage();
    for (const auto& [command, options] : {std::pair{"vantok", ToolLongOptions()},
                                           std::pair{"vantok find-key", FindKeyLongOptions()}}) {
        ASSERT_FALSE(options.empty()) << command;
        for (const option& o : options) EXPECT_TRUE(Names(page, o.name)) << command << " --" << o.name;
    }
}

}  // namespace
