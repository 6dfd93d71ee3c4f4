// Running work on the GTK main thread from another thread and waiting for its answer: GTK and
// WebKit may only be touched from the main thread.
#pragma once

#include <glib.h>

#include <future>
#include <utility>

namespace tdm::shell {

template <typename F>
auto on_main_thread(F work) -> decltype(work()) {
    using R = decltype(work());
    auto* task = new std::packaged_task<R()>(std::move(work));
    auto future = task->get_future();
    g_idle_add(
        [](gpointer data) -> gboolean {
            auto* t = static_cast<std::packaged_task<R()>*>(data);
            (*t)();
            delete t;
            return G_SOURCE_REMOVE;
        },
        task);
    return future.get();
}

}  // namespace tdm::shell
