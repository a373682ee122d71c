// Prints the text cipher's piece size, so that tests written in other
// languages take lengths on each side of a piece's end from the code.
#include "text_pieces.hpp"

#include <cstdio>

int main() {
    std::printf("%zu\n", vantok::text::PieceSize);
    return 0;
}
