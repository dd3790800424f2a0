#pragma once

namespace fq {

// The signal that asked the program to end (SIGINT, SIGTERM, SIGHUP); 0
// while none has. Whoever hears it notes it, stops the work and lets it
// clean up; main then ends the process by that same signal, so the shell
// that started it sees which one (a loop around the program ends too, as
// it would around any program).
void noteEndingSignal(int signal);
int endingSignal();

// Ends the process by signal, as its default action does: what the streams
// hold is written first.
[[noreturn]] void endBySignal(int signal);

} // namespace fq
