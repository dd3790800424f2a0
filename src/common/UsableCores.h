#pragma once

namespace fq {

// The CPUs this thread may run on (its affinity, as taskset sets it), at
// least one: what work shared out over cores should count, rather than the
// machine's cores.
int usableCores();

} // namespace fq
