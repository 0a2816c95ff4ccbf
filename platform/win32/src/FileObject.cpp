#include "FileObject.h"

#include <unistd.h>

namespace QuorWin32 {

FileObject::~FileObject() { ::close(fd_); }

}  // namespace QuorWin32
