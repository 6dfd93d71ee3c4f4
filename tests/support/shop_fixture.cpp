/*
 * Gives each test a shop of its own in a temporary folder, opened under a frozen clock, and runs
 * commands against it through the dispatcher. Rows that tests need beforehand are written straight
 * to the database through the same state. The state is released in TearDown, before the folder is
 * removed along with the fixture.
 */
#include "support/shop_fixture.h"

#include <atomic>
#include <random>

#include "startup/open_shop.h"
#include "util/log.h"
#include "util/ulid.h"

namespace tdm::testing {

TempDir::TempDir() {
    // The counter keeps folders of one process apart, and the random number those of test programs
    // running side by side.
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ =
        std::filesystem::temp_directory_path() / ("tdm-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ShopFixture::SetUp() {
    log::init({}, /*console=*/false);
    // The clock is frozen before the shop opens, because opening it already takes the clock.
    set_clock(kStartInstant);
    auto opened = init_app_state(dir.path() / "data", kAppVersion, clock);
    ASSERT_TRUE(opened) << opened.error().display();
    state = std::move(*opened);
}

void ShopFixture::TearDown() { state.reset(); }

commands::Reply ShopFixture::run(std::string_view name, const Json& args) {
    return commands::invoke_dispatcher(state.get(), name, args);
}

Json ShopFixture::ok(std::string_view name, const Json& args) {
    auto reply = run(name, args);
    EXPECT_EQ(reply.outcome, commands::Outcome::ok) << name << " answered " << reply.body.dump();
    return reply.body;
}

std::string ShopFixture::error_key(std::string_view name, const Json& args) {
    auto reply = run(name, args);
    EXPECT_EQ(reply.outcome, commands::Outcome::error) << name << " answered " << reply.body.dump();
    // A reply that is not an error may have no such key, so a marker text is returned and the test
    // goes on to report its mismatch.
    if (reply.outcome != commands::Outcome::error) return "(not an error)";
    return reply.body["messageKey"].get<std::string>();
}

std::string ShopFixture::error_code(std::string_view name, const Json& args) {
    auto reply = run(name, args);
    EXPECT_EQ(reply.outcome, commands::Outcome::error) << name << " answered " << reply.body.dump();
    if (reply.outcome != commands::Outcome::error) return "(not an error)";
    return reply.body["code"].get<std::string>();
}

// Signs in without the login command: it inserts the user and a permissions row, then sets the
// session directly, so the stored secret need not be a real hash. Without a username, the role's
// text gets a serial number, ending in 1 for the first such call in the process.
std::int64_t ShopFixture::sign_in_as(Role role, const std::string& username) {
    static std::atomic<int> serial{0};
    std::string name = username.empty() ? std::string(to_text(role)) + std::to_string(++serial) : username;
    std::string at = instant_text(clock.now());
    {
        auto conn = state->lock_db();
        db::UncheckedWrites fixture_rows(*conn);
        auto r =
            conn->run("INSERT INTO users (uuid, name, username, role, auth_kind, secret_hash, created_at, updated_at) "
                      "VALUES (?1, ?2, ?3, ?4, 'pin', 'not-a-hash', ?5, ?5)",
                      new_ulid(clock.now()), name, name, to_text(role), at);
        EXPECT_TRUE(r) << r.error().display();
        // Read before the next insert, which could change the connection's last id.
        std::int64_t id = conn->last_insert_id();
        auto p = conn->run("INSERT INTO user_permissions (user_id, updated_at) VALUES (?1, ?2)", id, at);
        EXPECT_TRUE(p) << p.error().display();
        state->set_session(Session{UserPublic{id, name, name, role, AuthKind::pin}, clock.now()});
        return id;
    }
}

void ShopFixture::set_clock(const std::string& text) {
    auto at = parse_instant(text);
    // Text that does not parse ends the function here and leaves the clock as it was.
    ASSERT_TRUE(at) << text;
    clock.freeze(*at);
}

std::int64_t ShopFixture::count(std::string_view sql) {
    auto conn = state->lock_db();
    auto r = conn->query_int(sql);
    EXPECT_TRUE(r) << r.error().display();
    // No row or a null counts as 0, while -1 marks a failed query.
    return r ? r->value_or(0) : -1;
}

void ShopFixture::exec(std::string_view sql) {
    auto conn = state->lock_db();
    db::UncheckedWrites fixture_rows(*conn);
    auto r = conn->exec(sql);
    EXPECT_TRUE(r) << r.error().display();
}

}  // namespace tdm::testing
