// A tiny native library for the engine's loader tests: one symbol with a known answer.
extern "C" __attribute__((visibility("default"))) int legrace_probe_answer() {
    return 42;
}
