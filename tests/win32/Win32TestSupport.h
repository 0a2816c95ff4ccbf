// Small helpers shared by the Win32 stand-in tests.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace Win32Test {

// UTF-8 test text as the UTF-16 string the W functions take.
std::u16string W(const std::string& utf8);
std::string Narrow(const WCHAR* wide);

// A machine-wide object name no other test process uses.
std::string UniqueName(const std::string& prefix);

// The file in /dev/shm that holds a named object, per the documented naming.
std::filesystem::path ShmFile(const std::string& name);

// The futex word of a named event, read through its documented layout (the
// 32-bit word at offset 64 of the object's file); nullopt-like 0xFFFFFFFF if
// the file cannot be read.
uint32_t EventWord(const std::string& name);

// Waits up to 5 s until `count` threads are blocked on the named event.
bool WaitForWaiters(const std::string& name, uint32_t count);

// Permission bits of a path.
unsigned Mode(const std::filesystem::path& path);

}  // namespace Win32Test
