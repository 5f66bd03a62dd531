// The system's requests to stop: the first only raises the counter the main loop reads;
// a second ends the process at once.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include "platform/platform.h"

TEST(StopRequestsDeathTest, FirstRaisesTheCounterSecondEndsTheProcess) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        auto twoRequests = [signal] {
            static std::atomic<int> counter{0};
            sysCatchStopRequests(&counter);
            raise(signal);
            if (counter != 1) _exit(3);
            fprintf(stderr, "still running after one request\n");
            raise(signal);
            _exit(4);
        };
        EXPECT_EXIT(twoRequests(), testing::KilledBySignal(signal),
                    "still running after one request");
    }
}
