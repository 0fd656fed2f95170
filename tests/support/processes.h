// What is left running of the processes that a program started.
#ifndef GEARFRAY_TESTS_SUPPORT_PROCESSES_H
#define GEARFRAY_TESTS_SUPPORT_PROCESSES_H

#include <sys/types.h>

namespace gearfray {

// Processes of process group `group` that are alive now (zombies that wait
// to be reaped do not count).
int live_processes_in_group(pid_t group);

// true when every process of process group `group` has ended, or ends
// within two seconds.
bool nothing_left_running(pid_t group);

}  // namespace gearfray

#endif
