#include "common/errors/CurrentExceptionText.h"

#include <exception>
#include <string>

#include "common/errors/Exception.h"

namespace Quor {

std::string CurrentExceptionText() noexcept {
  try {
    std::exception_ptr current = std::current_exception();
    if (!current) return "no current exception";
    try {
      std::rethrow_exception(current);
    } catch (const QuorPublic::Exception& e) {
      return QuorPublic::ToString(e.code);
    } catch (const std::exception& e) {
      return e.what();
    } catch (Quor_ErrorCode code) {
      return ::ToString(code);
    } catch (int value) {
      return "int exception: " + std::to_string(value);
    } catch (const char* text) {
      return std::string("char* exception: ") + (text ? text : "");
    } catch (const std::string& text) {
      return "string exception: " + text;
    } catch (const void*) {
      // Catches any object pointer (a qualification conversion away).
      return "unknown pointer exception";
    } catch (...) {
      return "uknown exception";
    }
  } catch (...) {
    // Only building one of the texts above can get here (out of memory).
    return "uknown exception";
  }
}

}  // namespace Quor
