// Walks a command line of options written `--name value` or `--name=value`.
// It only splits; what an option means, and the texts of its errors, belong
// to each program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace QuorServices {

class ArgumentReader {
 public:
  // The arguments without the program name; they must outlive the reader.
  explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

  // Moves to the next argument; false once they are all read.
  bool next();

  // The option's name: "--port" for "--port=80" as for "--port". Only an
  // argument that starts with "--" is split; "-h" or "x=1" stay whole.
  const std::string& name() const noexcept { return name_; }
  // The argument as it was given, for "unknown argument" texts.
  const std::string& given() const { return args_[index_]; }
  bool hasInlineValue() const noexcept { return inline_.has_value(); }

  // The value written after "=", else the next argument, which is then
  // taken; nothing when the command line ends here.
  std::optional<std::string> value();

 private:
  const std::vector<std::string>& args_;
  size_t index_ = 0;
  size_t next_ = 0;
  std::string name_;
  std::optional<std::string> inline_;
};

}  // namespace QuorServices
