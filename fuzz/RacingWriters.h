// Whether a target may run a second thread that writes shared memory while
// the code under test reads it. Such a writer stands for another process,
// which the thread sanitizer cannot see in real use; inside one process it
// would report the deliberate race instead of a fault, so a build under the
// thread sanitizer replays the inputs without it.
#pragma once

#if defined(__SANITIZE_THREAD__)
#define QUOR_FUZZ_RACING_WRITERS 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUOR_FUZZ_RACING_WRITERS 0
#endif
#endif
#ifndef QUOR_FUZZ_RACING_WRITERS
#define QUOR_FUZZ_RACING_WRITERS 1
#endif
