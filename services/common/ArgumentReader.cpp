#include "services/common/ArgumentReader.h"

namespace QuorServices {

bool ArgumentReader::next() {
  if (next_ >= args_.size()) return false;
  index_ = next_++;
  name_ = args_[index_];
  inline_.reset();
  if (size_t equals = name_.find('='); name_.rfind("--", 0) == 0 && equals != std::string::npos) {
    inline_ = name_.substr(equals + 1);
    name_.resize(equals);
  }
  return true;
}

std::optional<std::string> ArgumentReader::value() {
  if (inline_) return inline_;
  if (next_ < args_.size()) return args_[next_++];
  return std::nullopt;
}

}  // namespace QuorServices
