// The counter layout of a shop and of a sale.
#pragma once

#include "core/record.h"

namespace tdm {

enum class PosLayout { service, retail };
TDM_ENUM(PosLayout, service, retail)

}  // namespace tdm
