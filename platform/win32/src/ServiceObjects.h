// The objects behind SC_HANDLEs.
#pragma once

#include <windows.h>

#include <string>

#include "KernelObject.h"

namespace QuorWin32 {

// Each object pairs a kind tag with the access mask given at construction, which no method here
// checks or changes.
class ServiceManagerObject final : public KernelObject {
 public:
  explicit ServiceManagerObject(DWORD access) noexcept : access_(access) {}
  ObjectKind kind() const noexcept override { return ObjectKind::ServiceManager; }
  DWORD access() const noexcept { return access_; }

 private:
  DWORD access_;
};

class ServiceObject final : public KernelObject {
 public:
  ServiceObject(std::string name, DWORD access) : name_(std::move(name)), access_(access) {}
  ObjectKind kind() const noexcept override { return ObjectKind::Service; }
  const std::string& name() const noexcept { return name_; }
  DWORD access() const noexcept { return access_; }

 private:
  // An owned string in the spelling passed in; ServiceStore falls back to matching without ASCII
  // case, so objects whose names differ in case can mean one service.
  std::string name_;
  DWORD access_;
};

}  // namespace QuorWin32
