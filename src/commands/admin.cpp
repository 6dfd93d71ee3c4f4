// Shop administration commands: shop_profile, save_shop_profile.
#include "commands/admin.h"

#include "commands/write.h"
#include "core/image.h"
#include "core/text_checks.h"
#include "services/audit.h"

namespace tdm::commands::admin {

namespace {

constexpr std::int64_t kMinIdleLockMinutes = 1;
constexpr std::int64_t kMaxIdleLockMinutes = 240;

Result<ShopProfileView> load_view(db::Db& db) {
    ShopProfileView view;
    view.profile = TRY(repo::load_shop_profile(db));
    view.logoDataUrl = TRY(repo::load_shop_logo_data_url(db));
    view.idleLockMinutes = TRY(repo::read_setting_int(db, "idle_lock_minutes"));
    return view;
}

const char* logo_outcome(ImageChange::Kind kind) {
    switch (kind) {
        case ImageChange::Kind::keep: return "kept";
        case ImageChange::Kind::remove: return "removed";
        case ImageChange::Kind::set: return "changed";
    }
    return "kept";
}

}  // namespace

Result<repo::ShopProfile> validate_shop_profile(const repo::ShopProfile& p) {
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

Result<ShopProfileView> shop_profile(AppState& state) {
    auto conn = state.lock_db();
    return load_view(*conn);
}

Result<ShopProfileView> save_shop_profile(AppState& state, const Caller& caller, ShopProfileInput input) {
    const UserPublic& admin = caller.user;
    auto profile = TRY(validate_shop_profile(input.profile));
    if (input.idleLockMinutes < kMinIdleLockMinutes || input.idleLockMinutes > kMaxIdleLockMinutes) {
        return AppError::validation("errors.idleLock");
    }
    std::optional<Image> picture;
    if (input.logo.kind == ImageChange::Kind::set) picture = TRY(validate_image_data_url(input.logo.dataUrl));

    // No clock gate: the profile can be saved while the clock awaits an admin's confirmation.
    return run_write(state, caller, WriteGate::none, [&](WriteScope& w) -> Result<ShopProfileView> {
        auto before_profile = TRY(repo::load_shop_profile(w.db));
        auto before_minutes = TRY(repo::read_setting_int(w.db, "idle_lock_minutes"));
        TRY(repo::save_shop_profile_row(w.db, profile, w.at, admin.id));
        TRY(repo::save_idle_lock_minutes(w.db, input.idleLockMinutes, w.at, admin.id));
        if (input.logo.kind == ImageChange::Kind::remove) TRY(repo::save_shop_logo(w.db, std::nullopt, w.at, admin.id));
        if (picture) {
            TRY(repo::save_shop_logo(w.db, repo::Logo{std::move(picture->bytes), picture->mediaType}, w.at, admin.id));
        }
        // Picture bytes never enter the audit log; only what happened to the logo.
        Json before{{"profile", wire::write(before_profile)}, {"idleLockMinutes", before_minutes}};
        Json after{{"profile", wire::write(profile)},
                   {"idleLockMinutes", input.idleLockMinutes},
                   {"logo", logo_outcome(input.logo.kind)}};
        TRY(audit::append_audit(w.db, audit::AuditRecord{w.at, admin.id, "settings_change", "settings", "shop_profile",
                                                          before, after, std::nullopt}));
        return load_view(w.db);
    });
}

}  // namespace tdm::commands::admin
