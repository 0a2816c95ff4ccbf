// A tiny library for the module loading tests.
extern "C" __attribute__((visibility("default"))) int QuorProbeAnswer() { return 42; }
