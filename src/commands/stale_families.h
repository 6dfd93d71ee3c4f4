// Key families of the page's query cache shared by several writers, named once so that a new
// screen over, say, stock joins every writer that moves stock by being added here. A writer lists
// every family whose answer it can change, on any screen: after a sale the stock list and the lot
// editor are as stale as the invoice list.
#pragma once

#include <initializer_list>

#include "commands/command.h"

namespace tdm::commands::stale {

// The families of each list, each once, in the order they first appear.
PageFamilies join(std::initializer_list<PageFamilies> lists);

const PageFamilies& stock();
const PageFamilies& sale();
const PageFamilies& purchase();
const PageFamilies& supplier_payment();
const PageFamilies& account();
const PageFamilies& cash();
const PageFamilies& customer();
const PageFamilies& job();
const PageFamilies& product();
const PageFamilies& transfer();

}  // namespace tdm::commands::stale
