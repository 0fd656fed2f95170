// Checks on the terminal of a program run under a PtySession.
#ifndef GEARFRAY_TESTS_SUPPORT_TERMINAL_CHECKS_H
#define GEARFRAY_TESTS_SUPPORT_TERMINAL_CHECKS_H

#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/pty_session.h"

namespace gearfray::e2e {

// Success when the terminal's modes and its read settings (VMIN, VTIME)
// are as they were before the program ran; otherwise says which differ.
testing::AssertionResult terminal_restored(const PtySession& session);

// Waits until the program reads single keys (the terminal leaves line
// mode), taking in its output meanwhile so that it never stops on a full
// terminal; false when it does not within `timeout`.
bool wait_for_key_mode(PtySession& session,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace gearfray::e2e

#endif
