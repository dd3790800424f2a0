#pragma once

#include "app/prompt/ProcessStarter.h"
#include "app/prompt/Prompter.h"

namespace fq {

// What every window is handed: whom it asks, and how it starts programs.
struct Services {
    Prompter& prompter;
    ProcessStarter& starter;
};

} // namespace fq
