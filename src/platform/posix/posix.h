// What the POSIX backends share beyond the platform contract.
#pragma once

// SIGTERM, SIGINT and SIGHUP to this handler, with interrupted calls restarted.
void posixCatchStopSignals(void (*handler)(int));
