/*
 * Checks the shop's details, idle-lock minutes and logo change, then stores them with one audit
 * record. check_shop_profile gathers the checked values in a CheckedShopProfile, which
 * save_shop_profile writes without checking again. The logo travels separately from the details,
 * as a kind of change plus a picture that is present only when a new one is set.
 */
#include "services/industries/shop_profile.h"

#include "core/text_checks.h"
#include "db/contracts.h"
#include "services/audit.h"

namespace tdm::industries {

namespace {

constexpr std::int64_t kMinIdleLockMinutes = 1;
constexpr std::int64_t kMaxIdleLockMinutes = 240;

const char* logo_outcome(ImageChange::Kind kind) {
    // Without a default label, compilers can warn when a new kind is not handled; the return after
    // the switch covers values outside the enum.
    switch (kind) {
        case ImageChange::Kind::keep: return "kept";
        case ImageChange::Kind::remove: return "removed";
        case ImageChange::Kind::set: return "changed";
    }
    return "kept";
}

}  // namespace

Result<repo::ShopProfile> validate_shop_profile(const repo::ShopProfile& p) {
    // Starts empty rather than as a copy, so a field added to ShopProfile must get a line here or
    // it will be saved without its value.
    repo::ShopProfile out;
    out.shopName = TRY(require_text(p.shopName, text_limits::kShopName, "errors.shopNameRequired"));
    out.ownerName = TRY(require_max_len(p.ownerName, text_limits::kShopOwnerName));
    out.branchName = TRY(require_max_len(p.branchName, text_limits::kShopBranchName));
    out.city = TRY(require_max_len(p.city, text_limits::kShopCity));
    out.address = TRY(require_max_len(p.address, text_limits::kShopAddress));
    out.phone = TRY(require_max_len(p.phone, text_limits::kShopPhone));
    out.phone2 = TRY(require_max_len(p.phone2, text_limits::kShopPhone));
    out.email = TRY(require_max_len(p.email, text_limits::kShopEmail));
    out.ntn = TRY(require_max_len(p.ntn, text_limits::kShopNtn));
    out.gstNumber = TRY(require_max_len(p.gstNumber, text_limits::kShopGstNumber));
    out.tagline = TRY(require_max_len(p.tagline, text_limits::kShopTagline));
    out.footerText = TRY(require_max_len(p.footerText, text_limits::kShopFooterText));
    out.bankDetails = TRY(require_max_len(p.bankDetails, text_limits::kShopBankDetails));
    return out;
}

Result<CheckedShopProfile> check_shop_profile(const repo::ShopProfile& profile, std::int64_t idle_lock_minutes,
                                              const ImageChange& logo) {
    CheckedShopProfile checked;
    checked.profile = TRY(validate_shop_profile(profile));
    // Both ends are allowed: 1 and 240 pass, 0 and 241 fail.
    if (idle_lock_minutes < kMinIdleLockMinutes || idle_lock_minutes > kMaxIdleLockMinutes) {
        return AppError::validation("errors.idleLock");
    }
    checked.idleLockMinutes = idle_lock_minutes;
    checked.logoChange = logo.kind;
    // The data URL is read only for a new picture; for keep and remove, logo stays empty, and
    // saving relies on that.
    if (logo.kind == ImageChange::Kind::set) checked.logo = TRY(validate_image_data_url(logo.dataUrl));
    return checked;
}

Result<void> save_shop_profile(db::Db& db, CheckedShopProfile change, std::int64_t admin_id, const std::string& at) {
    TDM_REQUIRES_WRITE_TX(db);
    // Both old values are read before the saves below replace them, since the audit needs them.
    auto before_profile = TRY(repo::load_shop_profile(db));
    auto before_minutes = TRY(repo::read_setting_int(db, "idle_lock_minutes"));
    TRY(repo::save_shop_profile_row(db, change.profile, at, admin_id));
    TRY(repo::save_idle_lock_minutes(db, change.idleLockMinutes, at, admin_id));
    if (change.logoChange == ImageChange::Kind::remove) TRY(repo::save_shop_logo(db, std::nullopt, at, admin_id));
    if (change.logo) {
        // The bytes are moved out, which is possible because change is the function's own copy.
        // The audit below therefore takes the outcome from logoChange and not from the picture.
        TRY(repo::save_shop_logo(db, repo::Logo{std::move(change.logo->bytes), change.logo->mediaType}, at, admin_id));
    }
    Json before{{"profile", wire::write(before_profile)}, {"idleLockMinutes", before_minutes}};
    Json after{{"profile", wire::write(change.profile)},
               {"idleLockMinutes", change.idleLockMinutes},
               {"logo", logo_outcome(change.logoChange)}};
    return audit::append_audit(db, audit::AuditRecord{at, admin_id, "settings_change", "settings", "shop_profile",
                                                      before, after, std::nullopt});
}

}  // namespace tdm::industries
