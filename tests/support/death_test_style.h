#pragma once
// The death-test style for a test whose parent process has threads of its own: "threadsafe"
// starts the test program anew for the child. Under a user-mode emulator the kernel cannot
// start an emulated program by itself, so there the child is forked ("fast") instead.
namespace legrace::testing {

#ifdef LEGRACE_EMULATED
inline constexpr const char* kThreadsafeDeathTestStyle = "fast";
#else
inline constexpr const char* kThreadsafeDeathTestStyle = "threadsafe";
#endif

}  // namespace legrace::testing
