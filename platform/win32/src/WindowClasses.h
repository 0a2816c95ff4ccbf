// The process's window classes.
#pragma once

#include <windows.h>

#include <map>
#include <mutex>
#include <optional>

#include "WideText.h"

namespace QuorWin32 {

// Classes are named case-insensitively (ASCII), as on Windows, and known to
// every thread of the process. The module handle of a class is recorded but
// not part of its name: every class here belongs to one module namespace.
class WindowClasses {
 public:
  static WindowClasses& instance();

  // Fails with ERROR_INVALID_PARAMETER for a malformed class and
  // ERROR_CLASS_ALREADY_EXISTS for a name in use.
  ATOM add(const WNDCLASSEXW& description);
  // Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while a
  // window of the class exists.
  void remove(const WideString& name);
  // The class's description (its name pointing at nothing), or nullopt.
  std::optional<WNDCLASSEXW> find(const WideString& name) const;

  // A window of the class is made (the class must exist: else
  // ERROR_CANNOT_FIND_WND_CLASS) or gone.
  WNDCLASSEXW retain(const WideString& name);
  void release(const WideString& name) noexcept;

  // The class name of an argument that is a name or an atom.
  WideString NameOf(LPCWSTR nameOrAtom) const;

 private:
  struct Entry {
    WNDCLASSEXW description;
    ATOM atom;
    unsigned windows = 0;
  };
  static WideString Key(const WideString& name);

  mutable std::mutex mutex_;
  std::map<WideString, Entry> classes_;  // by folded name
  ATOM nextAtom_ = 0xC000;               // the range Windows gives registered classes
};

}  // namespace QuorWin32
