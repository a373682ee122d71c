// Where InputCheck says an invalid byte stands in a CSV file read through a
// pipe a piece at a time: lines end with LF, CR LF or a CR alone, as the
// file's records do, a CR LF split between two pieces ending one line; and
// a file whose lines all end with a CR is checked piece by piece, its
// invalid byte found in the piece that holds it, not once all is read.
#include "input_check.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Checks `pieces` in turn, then the input's end: the first problem found
// and the index of the piece it was found in (pieces.size() for the end).
std::pair<std::optional<std::string>, std::size_t> Check(const std::vector<std::string>& pieces) {
    InputCheck check("UTF-8", '\n', true);
    check.Start();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (auto problem = check.CheckNext(pieces[i])) return {problem, i};
    }
    return {check.CheckNext({}), pieces.size()};
}

TEST(InputCheckLines, CountCrLfAndCrLfAsCsvRecordsEnd) {
    const std::string hint = "give the file's encoding with --encoding, such as --encoding cp949";
    const struct {
        std::vector<std::string> pieces;
        std::string problem;
        std::size_t piece;
    } cases[] = {
        {{"a,b\rc,d\re,\xFF\r"}, "line 3: not valid UTF-8 at byte 11; " + hint, 0},
        {{"a\r\nb\rc\nd\xFF"}, "line 4: not valid UTF-8 at byte 9; " + hint, 1},  // found at the end
        // A CR LF split between pieces is one line end.
        {{"a\r", "\nb\r", "\xFF"}, "line 3: not valid UTF-8 at byte 6; " + hint, 3},
        {{"a\r", "\r\n", "\n\xFF"}, "line 4: not valid UTF-8 at byte 6; " + hint, 3},
        // Lines ended by a CR alone, the invalid byte in the second piece of
        // three: found there.
        {{"a,b\rc,", "d\r\xFF,e\r", "f,g\r"}, "line 3: not valid UTF-8 at byte 9; " + hint, 1},
    };
    for (const auto& c : cases) {
        const auto [problem, piece] = Check(c.pieces);
        EXPECT_EQ(problem, c.problem) << testing::PrintToString(c.pieces);
        EXPECT_EQ(piece, c.piece) << testing::PrintToString(c.pieces);
    }
}

}  // namespace
