// The business-profile row: the shop's industry and the version of that industry's profile that
// was last applied. One row (id 1), only ever read and updated here.
// REQUIRES (all): connection locked.
#pragma once

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace tdm::repo {

struct BusinessProfile {
    std::string industry;  // empty before setup
    std::int64_t profileVersion = 0;
};

// A missing row is a database error.
Result<BusinessProfile> load_business_profile(db::Db& db);
Result<void> update_business_profile(db::Db& db, const std::string& industry, std::int64_t version,
                                     const std::string& at, std::int64_t user_id);

}  // namespace tdm::repo
