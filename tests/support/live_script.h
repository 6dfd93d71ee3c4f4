// A real tdm-script fed line by line through a FIFO, each line's answer read back, and the draft
// of a one-line cash sale for it.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/child_process.h"
#include "util/json.h"

namespace tdm::testing {

class LiveScript {
public:
    // Starts tdm-script on the data folder `data`, reading its lines from a FIFO made at `input`.
    LiveScript(const std::filesystem::path& data, const std::filesystem::path& input);
    ~LiveScript();
    LiveScript(const LiveScript&) = delete;
    LiveScript& operator=(const LiveScript&) = delete;

    Json send(const Json& line);
    Json command(const std::string& name, const Json& args) { return send(Json{{"cmd", name}, {"args", args}}); }
    // Ends the input and waits for the runner's end; answers its exit code.
    int finish();
    // Ends the runner at once, as a crash or a power cut would.
    void kill_now() { script_->kill_now(); }
    pid_t pid() const { return script_->pid(); }

private:
    std::unique_ptr<ChildProcess> script_;
    int to_script_ = -1;
};

// A cash sale of one unit of `variant` at Rs. 6,500, paid in full.
Json sale_draft(std::int64_t variant);

}  // namespace tdm::testing
