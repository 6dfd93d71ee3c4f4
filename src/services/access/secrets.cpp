/*
 * Turns secrets into salted hashes and checks typed ones against them. PINs, passwords and
 * recovery codes share hash_secret and verify_secret; recovery codes are first brought to a normal
 * form. verify_secret_with_lockout adds the failure count and the lock, both kept in the user's
 * row, so they outlast the session. The user audit functions all end in audit_user_change, which
 * writes the entry.
 */
#include "services/access/secrets.h"

#include <argon2.h>

#include <array>
#include <string>

#include "core/text_limits.h"
#include "db/contracts.h"
#include "db/repo/access/users.h"
#include "services/audit.h"
#include "util/text.h"
#include "util/ulid.h"

namespace tdm::access {

namespace {

constexpr std::uint32_t kPasses = 2;
constexpr std::uint32_t kMemoryKib = 19456;
constexpr std::uint32_t kLanes = 1;
// Unpadded Base64 turns 16 bytes into 22 symbols and 32 bytes into 43. Changing either size, or
// the number of digits in a cost above, changes kEncodedLength too.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
// "$argon2id$v=19$m=19456,t=2,p=1$" + 22 salt symbols + "$" + 43 hash symbols.
constexpr std::size_t kEncodedLength = 97;

constexpr int kLockAfterFailures = 5;
constexpr Instant kLockMs = 120'000;

// I, O, 0 and 1, which are easy to confuse in print, do not occur. The length must stay 32,
// because new_recovery_code picks by five bits.
constexpr std::string_view kRecoveryAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
static_assert(kRecoveryAlphabet.size() == 32, "a byte's low five bits pick a symbol uniformly");

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The variant a PHC string names, from its first field.
std::optional<argon2_type> phc_variant(std::string_view phc) {
    if (phc.starts_with("$argon2id$")) return Argon2_id;
    if (phc.starts_with("$argon2i$")) return Argon2_i;
    if (phc.starts_with("$argon2d$")) return Argon2_d;
    return std::nullopt;
}

bool is_locked(const std::optional<std::string>& locked_until, Instant now) {
    if (!locked_until) return false;
    auto until = parse_instant(*locked_until);
    // The lock ends at its stated instant: when until equals now, the user may try again.
    return until && *until > now;
}

}  // namespace

Result<void> validate_secret(AuthKind kind, std::string_view secret) {
    if (kind == AuthKind::pin) {
        bool digits = secret.size() == 4;
        // The length is counted in bytes, and each byte must be a digit from 0 to 9, so digits of
        // other scripts fail.
        for (char c : secret) digits = digits && is_ascii_digit(c);
        if (!digits) return AppError::validation("errors.pinFormat");
        return tdm::ok();
    }
    auto count = text::char_count(secret);
    // If trimming changes the size, there was white space at an end. Spaces inside a password are
    // allowed.
    if (count < 6 || count > text_limits::kPassword || text::trim(secret).size() != secret.size()) {
        return AppError::validation("errors.passwordFormat");
    }
    return tdm::ok();
}

Result<std::string> hash_secret(std::string_view secret) {
    std::array<unsigned char, kSaltBytes> salt{};
    secure_random(salt.data(), salt.size());
    // One byte more than the text, for the terminating null that the library writes.
    std::string encoded(kEncodedLength + 1, '\0');
    int rc = argon2id_hash_encoded(kPasses, kMemoryKib, kLanes, secret.data(), secret.size(), salt.data(), salt.size(),
                                   kHashBytes, encoded.data(), encoded.size());
    if (rc != ARGON2_OK) return AppError::internal(std::string("argon2 hash: ") + argon2_error_message(rc));
    // Cuts the string at that null, so no null bytes are stored with the hash.
    encoded.resize(encoded.find('\0'));
    return encoded;
}

bool verify_secret(std::string_view secret, std::string_view phc) {
    // The variant and the costs come from the stored string, not from the constants above, so
    // changing those constants leaves existing hashes usable.
    auto variant = phc_variant(phc);
    if (!variant) return false;
    const std::string encoded(phc);  // argon2_verify needs a terminated string
    return argon2_verify(encoded.c_str(), secret.data(), secret.size(), *variant) == ARGON2_OK;
}

Result<void> set_user_secret(db::Db& db, std::int64_t user_id, AuthKind kind, const std::string& hash,
                             const std::string& at, std::int64_t acting_user_id) {
    TDM_REQUIRES_LOCK(db);
    return repo::replace_user_secret(db, user_id, kind, hash, at, acting_user_id);
}

Result<UserPublic> verify_secret_with_lockout(db::Db& db, std::int64_t user_id, std::string_view secret, Instant now) {
    TDM_REQUIRES_LOCK(db);
    const std::string at = instant_text(now);
    // TRY is not used here because a missing user must become InvalidPin, the same answer as a
    // wrong secret. Other errors pass through unchanged.
    auto row = repo::user_auth_row(db, user_id);
    if (!row) {
        if (row.error().kind() == ErrorKind::NotFound) return AppError(ErrorKind::InvalidPin);
        return row.error();
    }
    if (!row->active) return AppError(ErrorKind::InvalidPin);
    // Tested before the secret, so even the right one is refused during a lock. Tries made during
    // the lock are not counted and do not lengthen it.
    if (is_locked(row->lockedUntil, now)) return AppError(ErrorKind::AccountLocked);

    if (verify_secret(secret, row->secretHash)) {
        TRY(repo::record_sign_in(db, user_id, at));
        return row->user;
    }

    // With 3 stored failures, a wrong secret makes 4 and answers InvalidPin. The next makes 5: the
    // lock is set to now + 120,000 ms, the stored count returns to 0 and the answer is
    // AccountLocked.
    const std::int64_t attempts = row->failedAttempts + 1;
    const bool lock = attempts >= kLockAfterFailures;
    const std::optional<std::string> locked_until =
        lock ? std::optional<std::string>(instant_text(now + kLockMs)) : std::nullopt;
    TRY(repo::record_failed_sign_ins(db, user_id, lock ? std::int64_t{0} : attempts, locked_until, at));
    // The entry holds the count actually reached, 5 on a lock, although the row has just been set
    // to 0.
    TRY(audit_user_event(db, at, user_id, "login_failed", Json{{"attempts", attempts}, {"lock", lock}}));
    return AppError(lock ? ErrorKind::AccountLocked : ErrorKind::InvalidPin);
}

bool is_refusal(const AppError& error) {
    return error.kind() == ErrorKind::InvalidPin || error.kind() == ErrorKind::AccountLocked;
}

Result<void> audit_user_change(db::Db& db, const std::string& at, std::int64_t acting_id, const std::string& action,
                               std::int64_t subject_id, std::optional<Json> before, std::optional<Json> after) {
    TDM_REQUIRES_LOCK(db);
    return audit::append_audit(db, audit::AuditRecord{at, acting_id, action, "user", std::to_string(subject_id),
                                                      std::move(before), std::move(after), std::nullopt});
}

Result<void> audit_user_event(db::Db& db, const std::string& at, std::int64_t user_id, const std::string& action,
                              std::optional<Json> after) {
    TDM_REQUIRES_LOCK(db);
    return audit_user_change(db, at, user_id, action, user_id, std::nullopt, std::move(after));
}

std::string new_recovery_code() {
    // OpenSSL's generator keeps a DRBG per thread, seeded from the operating system's source.
    std::array<unsigned char, 12> draws{};
    secure_random(draws.data(), draws.size());
    std::string code;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        // Puts a hyphen before the symbols at index 4 and 8, and none at the start.
        if (i > 0 && i % 4 == 0) code.push_back('-');
        // The mask keeps five bits, so the byte 0xE3 becomes 3 and picks D. Twelve symbols carry
        // 60 random bits.
        code.push_back(kRecoveryAlphabet[draws[i] & 0x1F]);
    }
    return code;
}

std::string normalize_code(std::string_view code) {
    std::string out;
    // Anything but an ASCII letter or digit is dropped, so "k7qm 3xht-pw9a" becomes
    // "K7QM3XHTPW9A". Lookalikes are not exchanged: a typed 0 stays 0.
    for (char c : code) {
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 'a' + 'A'));
        } else if ((c >= 'A' && c <= 'Z') || is_ascii_digit(c)) {
            out.push_back(c);
        }
    }
    return out;
}

// Recovery normalises the typed code in the same way before verifying it. Hashing the display form
// with its hyphens would make every code fail.
Result<std::string> hash_recovery_code(std::string_view code) { return hash_secret(normalize_code(code)); }

}  // namespace tdm::access
