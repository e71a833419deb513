#pragma once

#include <gtest/gtest.h>

#include <functional>

// Runs `work` in a child process and kills it (SIGKILL) once `work` has returned, as a power cut or
// a killed app ends a run: nothing after that point runs, no destructor and no close. What `work`
// must keep open through the kill it holds in a variable of the caller's, outside `work`.
// Succeeds when `work` answered true in the child (a throw counts as false) and the child died of the
// kill.
::testing::AssertionResult runInKilledChild(const std::function<bool()>& work);
