#include "shell/shell_calls.h"

#ifndef TDM_MAKER_SITE
#define TDM_MAKER_SITE "https://tandoma.pk"
#endif

namespace tdm::shell {

bool url_allowed(std::string_view url) {
    std::string_view site = TDM_MAKER_SITE;
    if (url == site) return true;
    return url.size() > site.size() && url.substr(0, site.size()) == site && url[site.size()] == '/';
}

std::string refused_shell_call_text(std::string_view name) {
    return "shell call " + std::string(name) + " is not allowed";
}

}  // namespace tdm::shell
