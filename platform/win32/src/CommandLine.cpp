/*
 * Splits a line in one forward pass: the program word first, under its own simpler quoting, then
 * each argument.
 */
#include "CommandLine.h"

namespace QuorWin32 {

namespace {
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size() && Blank(line[i])) ++i;
  if (i == line.size()) return words;

  std::string program;
  if (line[i] == '"') {
    // An unclosed quote takes the rest of the line as the program.
    size_t close = line.find('"', i + 1);
    program = line.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    i = close == std::string::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && !Blank(line[i])) program += line[i++];
  }
  words.push_back(program);

  for (;;) {
    while (i < line.size() && Blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string word;
    bool quoted = false;
    while (i < line.size() && (quoted || !Blank(line[i]))) {
      if (line[i] == '\\') {
        size_t backslashes = 0;
        while (i < line.size() && line[i] == '\\') {
          ++backslashes;
          ++i;
        }
        if (i < line.size() && line[i] == '"') {
          // Three backslashes and a quote give one backslash and a literal quote. With an even
          // count the quote is left unread, so the next pass toggles grouping.
          word.append(backslashes / 2, '\\');
          if (backslashes % 2 == 1) {
            word += '"';
            ++i;
          }
        } else {
          word.append(backslashes, '\\');
        }
      } else if (line[i] == '"') {
        quoted = !quoted;
        ++i;
      } else {
        word += line[i++];
      }
    }
    // Pushed even when empty, so a pair of quotes alone is an empty argument.
    words.push_back(word);
  }
  return words;
}

}  // namespace QuorWin32
