// The stored checklist text: written compactly in input order, and read back leniently so that a
// card with an unreadable checklist still opens.
#include <gtest/gtest.h>

#include "services/jobcards/checklist.h"

namespace tdm::jobcards {
namespace {

TEST(JobCardChecklist, written_without_spaces_in_input_order) {
    EXPECT_EQ(checklist_text({}), "[]");
    const std::vector<repo::CheckItem> items = {{"Tyres", "ok"}, {"Brakes \"front\"", "attention"}, {"Ä", "na"}};
    const std::string stored = checklist_text(items);
    EXPECT_EQ(stored, R"([{"name":"Tyres","state":"ok"},{"name":"Brakes \"front\"","state":"attention"},)"
                      R"({"name":"Ä","state":"na"}])");
    const auto back = read_checklist(stored);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].name, "Brakes \"front\"");
    EXPECT_EQ(back[2].state, "na");
}

TEST(JobCardChecklist, unreadable_text_is_an_empty_checklist) {
    for (const char* text : {"{}", "", "not json", "[1, 2]", R"([{"name":"Tyres"}])", R"({"name":"x","state":"ok"})",
                             R"([{"name":"Tyres","state":3}])"}) {
        EXPECT_TRUE(read_checklist(text).empty()) << text;
    }
    // Other keys are ignored and states are shown as stored.
    const auto items = read_checklist(R"([{"state":"OK","name":"Lights","by":"Ali"}])");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, "Lights");
    EXPECT_EQ(items[0].state, "OK");
}

}  // namespace
}  // namespace tdm::jobcards
