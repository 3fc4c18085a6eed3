// The small pattern language of the cheat code grammars and the cheat search's work file.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quil {

// Where one "(...)" group of a pattern matched in the text.
struct WildcardCapture {
    size_t start = 0;
    size_t length = 0;
};

// Looks for pattern in text, scanning left to right without backtracking:
//   ?   any one character          (  )  start and end a capture
//   *   any run of characters      ^     start of the text or of a line
//   $   end of a line or the text  \x    the character x itself
// Any other character must be equal. On a mismatch the pattern starts again (after the last '*'
// when there was one, else from its beginning) at the character after the one that failed; what
// was consumed is never looked at again. Returns 1 when the pattern was found, 0 when not, -1
// when a ')' has no '(' before it. captures, when given, receive one entry per '(' in order.
int WildcardMatch(std::string_view pattern, std::string_view text,
                  std::vector<WildcardCapture>* captures = nullptr);

// Reads hexadecimal digits from the start of text up to the first other character (blanks in
// front are skipped); no digits read as 0. Only the low 16 bits are kept.
unsigned ReadHexPrefix(std::string_view text);

}  // namespace quil
