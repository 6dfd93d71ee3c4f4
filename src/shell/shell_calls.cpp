/*
 * Decides which addresses the page may have opened: the site itself, or the site followed by a
 * slash and anything more.
 */
#include "shell/shell_calls.h"

#ifndef TDM_MAKER_SITE
#define TDM_MAKER_SITE "https://tandoma.pk"
#endif

namespace tdm::shell {

bool url_allowed(std::string_view url) {
    std::string_view site = TDM_MAKER_SITE;
    if (url == site) return true;
    // The slash matters: without it, a longer host name that merely begins with the site's text
    // would pass.
    return url.size() > site.size() && url.substr(0, site.size()) == site && url[site.size()] == '/';
}

}  // namespace tdm::shell
