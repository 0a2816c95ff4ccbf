// Splitting a Windows command line into arguments.
#pragma once

#include <string>
#include <vector>

namespace QuorWin32 {

// The program is the first word, or the text up to the next quote when it
// starts with one (no escapes in it, as Windows reads it). The arguments
// follow the usual rules: white space separates, quotes group, 2n
// backslashes before a quote are n backslashes and a quote that toggles
// grouping, 2n+1 are n backslashes and a literal quote, other backslashes
// are literal. An empty or blank line gives no words.
std::vector<std::string> SplitCommandLine(const std::string& line);

}  // namespace QuorWin32
