#include "WindowClasses.h"

#include "Win32Error.h"

namespace QuorWin32 {

WindowClasses& WindowClasses::instance() {
  // Never destroyed: windows of other threads may still go at process exit.
  static WindowClasses* classes = new WindowClasses;
  return *classes;
}

WideString WindowClasses::Key(const WideString& name) {
  WideString key = name;
  for (auto& c : key) {
    if (c >= u'A' && c <= u'Z') c = static_cast<WCHAR>(c - u'A' + u'a');
  }
  return key;
}

WideString WindowClasses::NameOf(LPCWSTR nameOrAtom) const {
  if (!nameOrAtom) Fail(ERROR_INVALID_PARAMETER);
  if (IS_INTRESOURCE(nameOrAtom)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom));
    std::lock_guard lock(mutex_);
    for (const auto& [key, entry] : classes_) {
      if (entry.atom == atom) return key;
    }
    return {};
  }
  return WideString(nameOrAtom, WideLength(nameOrAtom));
}

ATOM WindowClasses::add(const WNDCLASSEXW& description) {
  if (description.cbSize != sizeof(WNDCLASSEXW) || !description.lpfnWndProc || !description.lpszClassName ||
      IS_INTRESOURCE(description.lpszClassName) || description.cbClsExtra < 0 || description.cbWndExtra < 0) {
    Fail(ERROR_INVALID_PARAMETER);
  }
  WideString name(description.lpszClassName, WideLength(description.lpszClassName));
  if (name.empty()) Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard lock(mutex_);
  WideString key = Key(name);
  if (classes_.count(key)) Fail(ERROR_CLASS_ALREADY_EXISTS);
  Entry entry{description, nextAtom_++};
  entry.description.lpszClassName = nullptr;
  entry.description.lpszMenuName = nullptr;
  classes_.emplace(key, entry);
  return entry.atom;
}

void WindowClasses::remove(const WideString& name) {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(Key(name));
  if (found == classes_.end()) Fail(ERROR_CLASS_DOES_NOT_EXIST);
  if (found->second.windows > 0) Fail(ERROR_CLASS_HAS_WINDOWS);
  classes_.erase(found);
}

std::optional<WNDCLASSEXW> WindowClasses::find(const WideString& name) const {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(Key(name));
  if (found == classes_.end()) return std::nullopt;
  return found->second.description;
}

WNDCLASSEXW WindowClasses::retain(const WideString& name) {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(Key(name));
  if (found == classes_.end()) Fail(ERROR_CANNOT_FIND_WND_CLASS);
  ++found->second.windows;
  return found->second.description;
}

void WindowClasses::release(const WideString& name) noexcept {
  std::lock_guard lock(mutex_);
  auto found = classes_.find(Key(name));
  if (found != classes_.end() && found->second.windows > 0) --found->second.windows;
}

}  // namespace QuorWin32
